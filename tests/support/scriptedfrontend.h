// A scripted window for the change session: it records what the session asks
// of it, runs what is posted to the window's thread, and lets a test act at the
// moments a user could (the progress window has come up, the window waits).
#pragma once

#include "app/session.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::testing {

class ScriptedFrontend : public app::Frontend {
public:
    void post(std::function<void()> task) override;
    // Runs the posted tasks, then tick, then onwait, about every 10 ms.
    void pump(const std::function<bool()>& done, const std::function<void()>& tick) override;
    bool leaving() const override { return leave; }
    void setbusy(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void showprogress() override;
    void setprogress(const std::string& text, bool stopping) override;
    void hideprogress() override { events.push_back("hide"); }
    void opensettings(const app::SettingsRequest& request) override;
    void openpreview(const app::Preview& shown) override;

    bool leave = false;
    std::vector<std::string> events;               // busy, idle, progress, hide, settings, preview
    std::vector<std::string> progress;             // every progress text, in order
    bool stoppingshown = false;                    // a progress text said that the run stops
    std::optional<app::SettingsRequest> settings;  // the dialog that the session opened
    std::string preview;                           // the report that the preview showed ("Ayrıntılar")
    std::optional<app::Preview> previewed;         // the whole preview
    int waits = 0;                                 // rounds of pump: the window stayed alive
    std::function<void()> onprogress;              // once, when the progress window comes up
    std::function<void()> onwait;                  // every round of pump

private:
    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

// One click on sikistir through the change session, as either window runs it,
// with ui's scripted answers; the boxes land in ui.shown. window, when given,
// records what else the session asked of the window.
void sessionclick(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
                  ScriptedFrontend* window = nullptr);

}  // namespace hizlikdv::testing
