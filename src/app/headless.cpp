#include "app/headless.h"

#include "app/about.h"
#include "app/check.h"
#include "app/progress.h"
#include "app/rates.h"
#include "app/runner.h"
#include "app/undo.h"
#include "app/vatchange.h"
#include "platform/fspath.h"
#include "platform/interruptions.h"

#include <chrono>
#include <mutex>
#include <optional>

#ifndef HIZLIKDV_VERSION
#define HIZLIKDV_VERSION "0"
#endif

namespace hizlikdv::headless {

namespace {

// "8/18": the rates that a near miss may mean.
std::string nearmissrates() {
    std::string text;
    for (const auto& rate : rates::rates) text += std::string(text.empty() ? "" : "/") + rate.from;
    return text;
}

// The line of --settings: the settings file used when none is given, or the
// places where it is looked for.
std::string settingsoption(const ayarmodul::SettingsLocation& usual) {
    const std::string places = app::settingsplaces(usual, "                       ");
    if (places.empty())
        return "  --settings DOSYA   ayar dosyası (varsayılan: programın yanındaki PELTA.dll,\n"
               "                     " +
               usual.build() + ")\n";
    return "  --settings DOSYA   ayar dosyası; verilmezse bu sırayla aranır, ilk bulunan kullanılır:\n" + places +
           "                     (hiçbiri yoksa pencerede kaydedilen ayarlar sonuncusuna yazılır)\n";
}

// The usage text; the rates and the exit statuses come from their own tables.
std::string usage(const ayarmodul::SettingsLocation& usual) {
    std::string changes;
    for (const auto& rate : rates::rates)
        changes += std::string(changes.empty() ? "" : ", ") + rate.from + " -> " + rate.to;
    std::string text =
        "Kullanım: hizlikdv [--apply [--no-backup] | --check | --undo [GÜNLÜK] [--check]] [--settings DOSYA]\n"
        "  --apply            KDV oranlarını değiştirir (" +
        changes +
        ") ve sonucu yazar\n"
        "  --no-backup        veritabanı dosyasının yedeği alınamazsa yedeksiz devam eder\n"
        "                     (verilmezse değişiklik başlamaz)\n"
        "  --undo [GÜNLÜK]    değişikliği günlüğünden geri alır; günlük verilmezse ayarlardaki\n"
        "                     veritabanının geri alınmamış son değişikliğini; --check ile\n"
        "                     hiçbir şeyi değiştirmeden ne yapılacağını yazar\n"
        "  --check            hiçbir şeyi değiştirmez (veritabanını salt okunur açar); neyin\n"
        "                     değişeceğini, kdv değerlerini türleriyle ve " +
        nearmissrates() +
        " anlamına gelip\n"
        "                     değişmeyecek değerleri kayıtlarıyla yazar\n" +
        settingsoption(usual) +
        "  --help             bu yardımı yazar\n"
        "  --version          sürümü yazar\n"
        "Argümansız çalıştırıldığında pencere açılır.\n"
        "Çıkış durumu:\n";
    for (const auto& [status, meaning] : exitstatustexts) {
        std::string number = std::to_string(static_cast<int>(status));
        text += "  " + number + std::string(4 - number.size(), ' ') + meaning + "\n";
    }
    return text;
}

struct Ended {};

// Without a display nobody can answer the question that a failed database-file
// connection asks: it counts as No, which ends the run. The reason for the
// failure is kept, so that the run can still say why it stopped.
class HeadlessUi : public platform::UiServices {
public:
    explicit HeadlessUi(std::ostream& out) : out_(out) {}

    int messagebox(const std::string& text, int, const std::optional<std::string>& title) override {
        out_ << "hata: " << vatchange::oneline(title.value_or(platform::programtitle)) << ": "
             << vatchange::oneline(text) << "\n";
        return platform::answer::no;
    }
    void doevents() override {}
    void connectionfailed(const std::string& reason) override { reason_ = reason; }
    // Ending the program ends the run: the caller reports and returns the status.
    [[noreturn]] void endprogram() override { throw Ended{}; }

    // The lines that close a run ended by the unanswered question.
    void reportended() const {
        out_ << "hata: soruyu yanıtlayacak kimse olmadığından Hayır sayıldı ve işlem durduruldu; "
                "hiçbir kayıt değiştirilmedi\n";
        out_ << "hata: Veritabanına bağlanılamadı: " << vatchange::oneline(reason_) << "\n";
    }

private:
    std::ostream& out_;
    std::string reason_;
};

struct Options {
    enum class Mode { none, apply, check, undo, help, version } mode = Mode::none;
    std::optional<std::string> settings;
    std::optional<std::string> journal;  // --undo's journal
    bool checkonly = false;              // --undo --check
    bool nobackup = false;               // --apply --no-backup
};

// The options, or nothing after a usage error has been written to err.
std::optional<Options> parse(const std::vector<std::string>& arguments, std::ostream& err) {
    Options options;
    auto setmode = [&](Options::Mode mode, const std::string& name) {
        if (options.mode != Options::Mode::none) {
            err << "hizlikdv: " << name << " başka bir işlemle birlikte verilemez\n";
            return false;
        }
        options.mode = mode;
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        bool ok = true;
        if (a == "--apply")
            ok = setmode(Options::Mode::apply, a);
        else if (a == "--check" && options.mode == Options::Mode::undo && !options.checkonly)
            options.checkonly = true;
        else if (a == "--undo" && options.mode == Options::Mode::check) {
            options.mode = Options::Mode::undo;
            options.checkonly = true;
        } else if (a == "--check")
            ok = setmode(Options::Mode::check, a);
        else if (a == "--undo") {
            ok = setmode(Options::Mode::undo, a);
            // A journal's path may follow; an option may not be one.
            if (ok && i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0)
                options.journal = arguments[++i];
        } else if (a == "--no-backup" && !options.nobackup)
            options.nobackup = true;
        else if (a == "--help" || a == "-h")
            ok = setmode(Options::Mode::help, a);
        else if (a == "--version")
            ok = setmode(Options::Mode::version, a);
        else if (a == "--settings" && i + 1 < arguments.size() && !options.settings)
            options.settings = arguments[++i];
        else {
            err << "hizlikdv: anlaşılmayan argüman: " << a << "\n";
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    if (options.mode == Options::Mode::none) {
        err << "hizlikdv: --apply, --check ya da --undo gerekli\n";
        return std::nullopt;
    }
    if (options.nobackup && options.mode != Options::Mode::apply) {
        err << "hizlikdv: --no-backup yalnızca --apply ile verilir\n";
        return std::nullopt;
    }
    return options;
}

void print(std::ostream& out, const std::vector<std::string>& lines) {
    for (const auto& line : lines) out << line << "\n";
}

// The report of --apply as it happens: each step's line is written and flushed
// as the step ends. On a terminal a progress line on err shows the running step;
// it is wiped before a line of the report comes, since both may share the screen.
class LiveReport : public runner::Listener {
public:
    LiveReport(std::ostream& out, std::ostream& err, platform::Interruptions& interruptions)
        : out_(out), err_(err), interruptions_(interruptions) {}

    void stepended(std::size_t step, const vatchange::StepResult& result) override {
        write(vatchange::stepline(step, result));
    }
    void finished() override { interruptions_.finish(); }

    void write(const std::string& line) {
        std::lock_guard guard(lock_);
        wipe();
        out_ << line << std::endl;
    }
    void progress(const runner::Status& status) {
        std::lock_guard guard(lock_);
        const std::string text = app::progressline(status);
        if (text.empty()) return wipe();
        // Blanks rather than a terminal's control codes, which not every console knows.
        std::size_t width = characters(text);
        err_ << "\r" << text << std::string(shown_ > width ? shown_ - width : 0, ' ') << std::flush;
        shown_ = width;
    }
    void endprogress() {
        std::lock_guard guard(lock_);
        wipe();
    }

private:
    static std::size_t characters(const std::string& utf8) {
        std::size_t count = 0;
        for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    }
    void wipe() {
        if (shown_) err_ << "\r" << std::string(shown_, ' ') << "\r" << std::flush;
        shown_ = 0;
    }

    std::ostream& out_;
    std::ostream& err_;
    platform::Interruptions& interruptions_;
    std::mutex lock_;
    std::size_t shown_ = 0;  // characters of the progress line on the screen
};

// The change runs on a worker while this thread waits for its end, passes an
// interruption on as a cancel and, on a terminal, redraws the progress line.
int apply(const ayarmodul::SettingsLocation& settings, bool nobackup, std::ostream& out, std::ostream& err,
          bool terminal) {
    platform::Interruptions interruptions;  // the last to go: a closing console waits for the report
    HeadlessUi ui(out);
    LiveReport live(out, err, interruptions);
    runner::Runner runner(ui, settings, live);
    vatchange::Keeping keeping;
    keeping.nobackup = nobackup;
    runner.keep(keeping);
    runner.start();
    std::optional<std::chrono::milliseconds> tick;
    if (terminal) tick = std::chrono::milliseconds(500);
    for (;;) {
        auto event = interruptions.wait(tick);
        if (event == platform::Interruptions::Event::finished) break;
        // Once interrupted, the cancel is said again until the run ends.
        if (event == platform::Interruptions::Event::interrupted) tick = std::chrono::milliseconds(100);
        if (runner.cancelled() || event == platform::Interruptions::Event::interrupted) runner.cancel();
        if (terminal) live.progress(runner.status());
    }
    live.endprogress();
    try {
        vatchange::Report report = runner.wait();
        if (!report.note.empty()) live.write("not: " + report.note);
        for (const auto& line : report.keptlines()) live.write(line);
        live.write(report.summary());
        return report.exitstatus();
    } catch (const Ended&) {
        ui.reportended();
        return exitnotconnected;
    }
}

// --undo: the journal's change taken back (or, with check, what that would do).
int takeback(const ayarmodul::SettingsLocation& settings, const Options& options, std::ostream& out) {
    HeadlessUi ui(out);
    std::optional<std::filesystem::path> journal;
    if (options.journal) journal = platform::fspath(ayarmodul::fullpath(*options.journal));
    try {
        undo::Report report = undo::run(ui, settings, journal, options.checkonly);
        print(out, report.lines());
        return report.exitstatus();
    } catch (const Ended&) {
        ui.reportended();
        return exitnotconnected;
    }
}

int inspect(const ayarmodul::SettingsLocation& settings, std::ostream& out) {
    HeadlessUi ui(out);
    try {
        check::Result result = check::run(ui, settings);
        print(out, result.lines());
        return result.exitstatus();
    } catch (const Ended&) {
        ui.reportended();
        return exitnotconnected;
    }
}

}  // namespace

bool wanted(const std::vector<std::string>& arguments) { return !arguments.empty(); }

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Streams streams) {
    ayarmodul::DefaultLocation usual;
    std::optional<Options> options = parse(arguments, err);
    if (!options) {
        err << usage(usual);
        return usageerror;
    }
    std::optional<ayarmodul::NamedFile> named;
    if (options->settings) named.emplace(ayarmodul::fullpath(*options->settings));
    const ayarmodul::SettingsLocation& settings =
        named ? static_cast<const ayarmodul::SettingsLocation&>(*named) : usual;
    // Nothing is done that could not be reported.
    if (streams.outputclosed) {
        err << "hizlikdv: standart çıktı kapalı, rapor yazılamaz; hiçbir şey yapılmadı\n";
        return exitreportlost;
    }
    int status = usageerror;
    switch (options->mode) {
    case Options::Mode::apply: status = apply(settings, options->nobackup, out, err, streams.terminal); break;
    case Options::Mode::undo: status = takeback(settings, *options, out); break;
    case Options::Mode::check: status = inspect(settings, out); break;
    case Options::Mode::help:
        out << usage(usual);
        status = exitdone;
        break;
    case Options::Mode::version:
        out << "hizlikdv " HIZLIKDV_VERSION "\n";
        status = exitdone;
        break;
    case Options::Mode::none: break;
    }
    out.flush();
    if (out) return status;
    // A report that did not reach its reader is no report: the run fails, while
    // what it changed stays.
    if (options->mode == Options::Mode::apply)
        err << "hizlikdv: hata: rapor yazılamadı (standart çıktı kapalı ya da dolu); veritabanı değişmiş "
               "olabilir: durumunu hizlikdv --check gösterir\n";
    else
        err << "hizlikdv: hata: çıktı yazılamadı (standart çıktı kapalı ya da dolu)\n";
    err.flush();
    return exitreportlost;
}

}  // namespace hizlikdv::headless
