/*
 * Carries out the settings dialog's two actions, each box titled through say with the settings
 * title. savefromdialog validates, tries the connection (through offthread when one is given),
 * writes the file and reports; offerresave checks the file's character set and rewrites it on a
 * yes. A Failure from writing is shown in a critical box and returned as false.
 */
#include "app/settingsform.h"

#include "app/settingsencoding.h"
#include "app/texts.h"
#include "platform/failure.h"

namespace hizlikdv::app {

namespace {

void say(platform::UiServices& ui, const std::string& text, int style) {
    ui.messagebox(text, style, std::string(texts::settingstitle));
}

}  // namespace

std::vector<FileFilter> databasefilters() {
    const std::vector<FileFilter> kinds = {{texts::filteraccess, texts::filteraccesspatterns},
                                           {texts::filtersqlite, texts::filtersqlitepatterns}};
    FileFilter every{texts::filterdatabases, {}};
    // Joins the kinds' patterns with ';' and no leading separator, so "*.mdb;*.accdb" and
    // "*.db;*.sqlite;*.sqlite3;*.db3" make one entry of six patterns.
    for (const FileFilter& kind : kinds) every.patterns += (every.patterns.empty() ? "" : ";") + kind.patterns;
    std::vector<FileFilter> filters{every};
    filters.insert(filters.end(), kinds.begin(), kinds.end());
    filters.push_back({texts::filterall, texts::filterallpatterns});
    return filters;
}

std::string problemstext(const std::vector<std::string>& problems) {
    std::string text;
    // A newline goes only between problems: none gives an empty string, two give "a\nb" with no
    // trailing newline.
    for (const std::string& problem : problems) text += (text.empty() ? "" : "\n") + problem;
    return text;
}

bool savefromdialog(platform::UiServices& ui, const ayarmodul::SettingsLocation& location,
                    const ConnectionSettings& values, const Offthread& offthread) {
    const std::vector<std::string> problems = validate(values);
    if (!problems.empty()) {
        say(ui, problemstext(problems), platform::style::critical);
        return false;
    }
    Trial trial;
    // job writes trial by reference, so offthread must have run it to its end before trial is read
    // below; nothing it raises is caught here.
    const std::function<void()> job = [&] { trial = tryconnection(values); };
    if (offthread)
        offthread(job);
    else
        job();
    // Only a lacking verdict asks; any other verdict, a failed connection included, goes on to
    // save.
    if (trial.verdict == Trial::Verdict::lacking &&
        ui.messagebox(trial.text + "\n\n" + texts::savelackingquestion,
                      platform::style::yesno + platform::style::warning,
                      std::string(texts::settingstitle)) != platform::answer::yes)
        return false;
    try {
        savesettings(location, values);
    } catch (const Failure& failure) {
        say(ui, failure.description(), platform::style::critical);
        return false;
    }
    say(ui, texts::saved + location.build(), platform::style::information);
    return true;
}

bool offerresave(platform::UiServices& ui, const std::string& path) {
    // windows1254 gives an empty message, and settingsencoding also returns it for a missing or
    // unreadable file, so nothing is offered then.
    const std::string said = encodingmessage(settingsencoding(path));
    if (said.empty()) return false;
    const std::string question = said + "\n\n" + texts::resavequestion;
    if (ui.messagebox(question, platform::style::yesno + platform::style::question,
                      std::string(texts::settingstitle)) != platform::answer::yes)
        return false;
    try {
        resaveas1254(path);
    } catch (const Failure& failure) {
        say(ui, failure.description(), platform::style::critical);
        return false;
    }
    return true;
}

}  // namespace hizlikdv::app
