#include "database/secrets.h"

#include "database/connstring.h"

#include <algorithm>

namespace hizlikdv::database {

std::vector<std::string> passwordsin(const std::string& connectionstring) {
    std::vector<std::string> passwords;
    for (const auto& keyword : everyreading(connectionstring))
        if (ispasswordkeyword(keyword.name) || couldhidepairs(keyword.value)) passwords.push_back(keyword.value);
    return passwords;
}

// Drivers do not echo passwords, but a failure text reaches the user: this makes
// sure.
Failure withoutsecrets(const Failure& failure, const std::vector<std::string>& secrets) {
    std::string text = failure.description();
    // The longest first: a value that took in a password goes whole, not with
    // only the password blotted out.
    std::vector<std::string> longestfirst = secrets;
    std::stable_sort(longestfirst.begin(), longestfirst.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& secret : longestfirst) {
        if (secret.size() < 3) continue;
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return Failure(failure.number(), text, failure.sqlstate());
}

}  // namespace hizlikdv::database
