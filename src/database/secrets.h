// Keeping passwords out of the failure texts that reach the user.
#pragma once

#include "platform/failure.h"

#include <string>
#include <vector>

namespace hizlikdv::database {

// The values of the password keywords (ispasswordkeyword) of a connection string,
// read by OLE DB rules and by ODBC rules both; a string that does not parse gives
// what the other reading finds. Never raises Failure.
std::vector<std::string> passwordsin(const std::string& connectionstring);

// failure with every secret of three characters or more in its text replaced by
// "***"; shorter ones would only blot out ordinary words. Number and SQLSTATE
// stay.
Failure withoutsecrets(const Failure& failure, const std::vector<std::string>& secrets);

}  // namespace hizlikdv::database
