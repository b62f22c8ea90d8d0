// The suite's own TDS 7.4 server (tdspeer.py beside this file) in a child
// process: a stand-in for SQL Server on a loopback port, with real SQLite files
// behind it, that logs every request it gets. See tdspeer.py for what it answers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hizlikdv::testing {

// One line of the peer's log. kind is one of: connect, login, loginfailed,
// database, batch, rpc, parameter, attention, begin, commit, rollback, implicit,
// error, drop, disconnect; text as the peer logged it (a batch: its SQL text
// exactly).
struct PeerEvent {
    int connection = 0;  // counts the peer's connections from 1
    std::string kind;
    std::string text;
    bool operator==(const PeerEvent&) const = default;
};

// A statement that arrived with bound parameters (a call of sp_executesql): its
// text as the driver sent it, with the markers named @P1, @P2, ..., and each
// value as the peer read it: "@P1=N'metin'", "@P2=42", "@P3=0x00FF", "@P4=NULL".
struct PeerCall {
    int connection = 0;
    std::string statement;
    std::vector<std::string> parameters;
    bool operator==(const PeerCall&) const = default;
};

struct TdsPeerOptions {
    // Database name and SQLite file; a login that names no database gets the first.
    std::vector<std::pair<std::string, std::string>> databases;
    std::string user = "kasa";
    std::string password;
    std::vector<std::string> deny;   // a statement that holds one of these fails with 229
    std::vector<std::string> stall;  // one that holds one of these waits for ATTENTION
    // The commit (counted from 1 over every connection) on which the peer cuts
    // the line without an answer, having applied it (dropafterapplying) or
    // rolled it back; 0: none.
    int dropatcommit = 0;
    bool dropafterapplying = false;
};

class TdsPeer {
public:
    // Starts the peer, logging to logfile, and waits (bounded) for its port.
    // Throws std::runtime_error when it does not start.
    TdsPeer(const TdsPeerOptions& options, std::string logfile);
    // Ends the peer: it stops when its standard input closes.
    ~TdsPeer();
    TdsPeer(const TdsPeer&) = delete;
    TdsPeer& operator=(const TdsPeer&) = delete;

    int port() const;

    // The log as it stands, in order.
    std::vector<PeerEvent> events() const;
    // The events of one kind, in order.
    std::vector<PeerEvent> events(const std::string& kind) const;
    // The texts of every SQL batch, in order, from every connection.
    std::vector<std::string> batches() const;
    // Every statement with bound parameters, in order, from every connection.
    std::vector<PeerCall> calls() const;
    // The transaction events in order, each as "<kind> <how>": "begin request",
    // "commit request", "rollback request" (transaction manager requests),
    // "begin sql", "commit sql", "rollback sql" (statements), "begin implicit"
    // (opened by IMPLICIT_TRANSACTIONS), "implicit ON", "implicit OFF".
    std::vector<std::string> transactions() const;
    // Polls the log until count events of kind are in it, for at most seconds.
    bool waitfor(const std::string& kind, std::size_t count, double seconds) const;

private:
    // The peer's process, started one way on each platform: it ends when its
    // standard input closes (or, under Wine, when it reads "quit" there).
    struct Child;
    // The command line: the interpreter, the script and its options.
    static std::vector<std::string> arguments(const TdsPeerOptions& options, const std::string& logfile);

    std::string logfile_;
    std::unique_ptr<Child> child_;
};

}  // namespace hizlikdv::testing
