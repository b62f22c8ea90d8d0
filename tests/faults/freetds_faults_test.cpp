// SQL Server settings in front of peers that are no SQL Server, on the loopback
// interface, through opendatabase with FreeTDS: the window's click and the
// headless --apply both fail with the driver's reason, bounded by the login
// timeout of 15 s that nothing on this path changes.
#include "faults/frontends.h"
#include "support/loopback.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hizlikdv::testing {
namespace {

const std::string password = "TdsSifresi-4K";

// Somewhere to connect to, kept alive for the test.
struct Peer {
    virtual ~Peer() = default;
    std::string host = "127.0.0.1";
    int port = 0;
};

struct RefusingPort : Peer {
    RefusingPort() { port = refusedport(); }
};

struct HangingUp : Peer {
    HangingUp() { port = peer.port(); }
    ClosingPeer peer;
};

// Listens and never accepts: the connection waits in the backlog, and the login
// is never answered.
struct Silent : Peer {
    Silent() { port = listener.port(); }
    Listener listener;
};

// A name that no name service knows (the top-level domain "invalid" is reserved).
struct UnknownHost : Peer {
    UnknownHost() {
        host = "nosuchhost.invalid";
        port = 1433;
    }
};

struct PeerCase {
    std::string name;
    std::function<std::unique_ptr<Peer>()> make;
    std::string reason;
    Order order;  // a slow fault meets both front ends at once
};

void PrintTo(const PeerCase& row, std::ostream* out) { *out << row.name; }

template <class T>
std::function<std::unique_ptr<Peer>()> maker() {
    return [] { return std::make_unique<T>(); };
}

const PeerCase peercases[] = {
    {"RefusingPort", maker<RefusingPort>(), "Unable to connect: Adaptive Server is unavailable or does not exist",
     Order::oneafteranother},
    {"AcceptsAndCloses", maker<HangingUp>(), "Adaptive Server connection failed", Order::oneafteranother},
    {"AcceptsAndNeverAnswers", maker<Silent>(), "Timeout expired", Order::together},
    {"UnknownHostName", maker<UnknownHost>(), "Unknown host machine name", Order::oneafteranother},
};

class FreeTdsPeer : public FaultTest<::testing::TestWithParam<PeerCase>> {};

TEST_P(FreeTdsPeer, FailsWithTheDriversReasonAndNoSecret) {
    const PeerCase& c = GetParam();
    std::unique_ptr<Peer> peer = c.make();
    std::string settings = dir.file("PELTA.dll");
    writesettings(settings, {{"veritabani", "0"},
                             {"sqladi", peer->host},
                             {"port", std::to_string(peer->port)},
                             {"sqldata", "dukkan"},
                             {"sql_baglanti_sekli", "1"},
                             {"sqlkullanici", "kasa"},
                             {"sqlsifre", password},
                             {"sqlsurucu", "FreeTDS"}});

    Seen seen = runboth(settings, settings, c.order);

    expectreport(seen, 2, "Veritabanına bağlanılamadı: ");
    expectreport(seen, 2, c.reason);
    EXPECT_EQ(seen.boxes.size(), 1u) << "on the SQL Server path nothing is asked";
    expectnothingchanged(seen);
    expectnosecret(seen, {password});
}

INSTANTIATE_TEST_SUITE_P(Faults, FreeTdsPeer, ::testing::ValuesIn(peercases), hizlikdv::testing::RowName());

}  // namespace
}  // namespace hizlikdv::testing
