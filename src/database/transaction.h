// A transaction that lasts one scope: begun when the object is made, kept by
// commit(), and rolled back when the object goes without a commit, whether the
// scope ends by a return or by a failure.
#pragma once

#include "database/adodb.h"

namespace hizlikdv::database {

class Transaction {
public:
    // Begins a transaction on the open connection (Connection::begintrans). Raises
    // Failure as begintrans does; there is then nothing to roll back.
    explicit Transaction(Connection& connection);
    // Rolls back unless committed, through Connection::settletrans: also where
    // the engine has ended the transaction by itself, and where its state cannot
    // be told the connection is closed. Either way the next transaction on the
    // connection is one of its own again.
    ~Transaction() noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes what ran in it last. Raises Failure as committrans does; the
    // transaction then stays open, and the destructor rolls it back.
    void commit();

    // Undoes what ran in it so far and begins anew in the same scope. Raises
    // Failure as rollbacktrans or begintrans does.
    void restart();

private:
    Connection& connection_;
    bool open_ = false;
};

}  // namespace hizlikdv::database
