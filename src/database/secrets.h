// Keeping passwords out of the failure texts that reach the user.
#pragma once

#include "platform/failure.h"

#include <string>
#include <vector>

namespace hizlikdv::database {

// What of a connection string may be a secret: the values of its password
// keywords (ispasswordkeyword), and every value that could hold whole pairs
// (couldhidepairs), since a brace or quote that went missing lets a value take
// in the password that follows it. Read by ODBC rules and by OLE DB rules, each
// leniently (everyreading). Never raises Failure.
std::vector<std::string> passwordsin(const std::string& connectionstring);

// failure with every secret of three characters or more in its text replaced by
// "***"; shorter ones would only blot out ordinary words. Number and SQLSTATE
// stay.
Failure withoutsecrets(const Failure& failure, const std::vector<std::string>& secrets);

}  // namespace hizlikdv::database
