#include "database/secrets.h"

#include "database/connstring.h"

namespace hizlikdv::database {

std::vector<std::string> passwordsin(const std::string& connectionstring) {
    std::vector<std::string> passwords;
    auto gather = [&](auto parse) {
        try {
            for (const auto& keyword : parse(connectionstring))
                if (ispasswordkeyword(keyword.name)) passwords.push_back(keyword.value);
        } catch (const Failure&) {
        }
    };
    gather(parseoledb);
    gather(parseodbc);
    return passwords;
}

// Drivers do not echo passwords, but a failure text reaches the user: this makes
// sure.
Failure withoutsecrets(const Failure& failure, const std::vector<std::string>& secrets) {
    std::string text = failure.description();
    for (const auto& secret : secrets) {
        if (secret.size() < 3) continue;
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return Failure(failure.number(), text, failure.sqlstate());
}

}  // namespace hizlikdv::database
