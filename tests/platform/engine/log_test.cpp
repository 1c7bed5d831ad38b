// The log: what a quiet and a verbose console show, the run's file with every line, its rotation across runs
// and at its size cap, and the folder it lives in.
#include "platform/engine/log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace df::test {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as empty text, not as an error, so tests that
// depend on a file being absent or present ask the file system separately.
std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Log : public ::testing::Test {
protected:
    void SetUp() override { log::clearCaptured(); }
    // The log belongs to the whole process, so its settings are put back here for the next test.
    // The file is closed while `dir` still exists, as the fixture's members are destroyed after
    // TearDown.
    void TearDown() override {
        log::closeFile();
        log::setVerbose(true);
        log::setEcho(false);
    }

    // What the lines written by `body` put on stderr.
    template <class Body>
    std::string console(Body body) {
        const fs::path file = dir / "stderr.txt";
        // Anything still buffered must reach the real stderr before descriptor 2 is pointed
        // elsewhere, or it would turn up in the captured text.
        std::fflush(stderr);
        // This copy is the only way back to the real stderr once descriptor 2 has been replaced.
        const int saved = ::dup(2);
        std::FILE* into = std::fopen(file.c_str(), "w");
        ::dup2(::fileno(into), 2);
        log::setEcho(true);
        body();
        log::setEcho(false);
        // Flushed before descriptor 2 is restored, so that the last lines of `body` land in the
        // file and not on the real console.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        // This closes only the stream's own descriptor. The duplicate on 2 went when the saved one
        // was put back, so the file is complete when it is read.
        std::fclose(into);
        return readFile(file);
    }

    TempDir dir{"log"};
};

// One line of each kind, in a fixed order that the capture checks rely on: the diagnostic error
// has index 1 and the notice index 4.
void writeEveryKind() {
    log::info("Equiped weapon2");
    log::diagnosticError("Uff");
    log::warning("nav: cannot store cache file x");
    log::error("scene load refused: \"Nowhere\"");
    log::notice("dropfront: running scene \"GamePlay\"");
}

TEST_F(Log, AQuietConsoleShowsOurWarningsErrorsAndNoticesWhileTheFileAndCaptureGetEverything) {
    // openFile reports failure through its text, and an empty result means the file is open.
    ASSERT_EQ(log::openFile(dir.path()), "");
    EXPECT_EQ(log::filePath(), dir / "dropfront.log");
    log::setVerbose(false);
    // The quiet console drops the info line and the diagnostic error, but keeps the ordinary
    // error. The notice is shown without a level in front, in both modes.
    const std::string quiet = console(writeEveryKind);
    EXPECT_EQ(quiet, "warning: nav: cannot store cache file x\n"
                     "error: scene load refused: \"Nowhere\"\n"
                     "dropfront: running scene \"GamePlay\"\n");

    log::setVerbose(true);
    const std::string verbose = console(writeEveryKind);
    EXPECT_EQ(verbose, "Equiped weapon2\n"
                       "error: Uff\n"
                       "warning: nav: cannot store cache file x\n"
                       "error: scene load refused: \"Nowhere\"\n"
                       "dropfront: running scene \"GamePlay\"\n");

    // The capture keeps each line's own level: the game's "Uff" stays an error to tests.
    ASSERT_EQ(log::captured().size(), 10u);
    // Ten captured lines are the two rounds of five. Indexes 1 and 4 belong to the quiet round,
    // which shows that the capture takes lines the console leaves out. A notice is kept at the
    // info level.
    EXPECT_EQ(log::captured()[1].level, LogLevel::Error);
    EXPECT_EQ(log::captured()[1].text, "Uff");
    EXPECT_EQ(log::captured()[4].level, LogLevel::Info);

    // Both rounds are in the file, each line stamped with the time of day.
    log::closeFile();
    const std::string filed = readFile(dir / "dropfront.log");
    // The blank in front of each text is the one that follows the time stamp, so a match also
    // shows that the line was stamped.
    for (const char* line : {" Equiped weapon2\n", " error: Uff\n", " warning: nav: cannot store cache file x\n",
                             " dropfront: running scene \"GamePlay\"\n"}) {
        std::size_t found = 0;
        // The search resumes one character after each match, counting every place where the line
        // occurs; once per round makes two.
        for (std::size_t at = filed.find(line); at != std::string::npos; at = filed.find(line, at + 1)) ++found;
        EXPECT_EQ(found, 2u) << line << "\n" << filed;
    }
    std::istringstream lines(filed);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_TRUE(has(first, " dropfront log")) << first;
    // In a date written as year, month and day, the dashes fall at positions 4 and 7.
    EXPECT_EQ(first.substr(4, 1) + first.substr(7, 1), "--") << "the first line is dated: " << first;
    // Stamps differ from run to run, so only their shape is tested: the whole length, a colon at
    // position 2 and the dot before the milliseconds at position 8.
    EXPECT_EQ(second.size(), std::string("hh:mm:ss.mmm Equiped weapon2").size()) << second;
    EXPECT_EQ(second[2], ':');
    EXPECT_EQ(second[8], '.');
}

TEST_F(Log, EachRunStartsAFileAndKeepsTheLastFewRuns) {
    const log::FileOptions keepTwo{.keep = 2};
    for (const char* run : {"run one", "run two", "run three", "run four"}) {
        // Opening again without closing is enough to begin a new run. Each opening moves the older
        // files up by one number, so with two kept the fourth run pushes "run one" out.
        ASSERT_EQ(log::openFile(dir.path(), keepTwo), "");
        log::info(run);
    }
    log::closeFile();
    EXPECT_TRUE(has(readFile(dir / "dropfront.log"), "run four"));
    EXPECT_TRUE(has(readFile(dir / "dropfront.log.1"), "run three"));
    EXPECT_TRUE(has(readFile(dir / "dropfront.log.2"), "run two"));
    EXPECT_FALSE(fs::exists(dir / "dropfront.log.3"));
    EXPECT_FALSE(has(readFile(dir / "dropfront.log"), "run three")) << "a run's file holds that run only";
}

TEST_F(Log, AFileAtItsCapRotatesAndTheNewestLinesStay) {
    const log::FileOptions small{.maxBytes = 400, .keep = 3};
    ASSERT_EQ(log::openFile(dir.path(), small), "");
    // A stamped line takes about 42 bytes, so 40 of them come to some 1,670, more than the 1,600
    // that four files of 400 can hold. The earliest lines must therefore be lost.
    for (int i = 0; i < 40; ++i) log::info("soak line " + std::to_string(i) + " of the long run");
    log::closeFile();
    std::string all;
    // Going from the highest number down to the plain name puts the joined text in the order it
    // was written.
    for (const char* name : {"dropfront.log.3", "dropfront.log.2", "dropfront.log.1", "dropfront.log"}) {
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        EXPECT_LE(fs::file_size(dir / name), small.maxBytes) << name;
        all += readFile(dir / name);
    }
    EXPECT_FALSE(fs::exists(dir / "dropfront.log.4"));
    EXPECT_TRUE(has(readFile(dir / "dropfront.log"), "soak line 39 of the long run"));
    EXPECT_TRUE(has(readFile(dir / "dropfront.log"), "dropfront log, continued from dropfront.log.1"));
    // The four files hold the newest lines in order, without a gap.
    std::size_t at = all.find("soak line ");
    // How many lines are lost also depends on the header of each file, so the oldest one is read
    // from the text. The offset of 10 skips "soak line ", and stoi stops at the blank after the
    // number.
    const int oldest = std::stoi(all.substr(at + 10));
    for (int i = oldest; i < 40; ++i) {
        at = all.find("soak line " + std::to_string(i) + " ", at);
        ASSERT_NE(at, std::string::npos) << "line " << i << " is missing";
    }
}

TEST_F(Log, AFolderThatCannotBeMadeIsNamedAndTheLogGoesOn) {
    // An ordinary file cannot contain a folder, so creating one below it fails for any user.
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    const std::string failed = log::openFile(dir / "blocked" / "dropfront");
    // Only the start is compared; whatever follows the colon is left open.
    EXPECT_TRUE(failed.starts_with("cannot create the log folder " + (dir / "blocked" / "dropfront").string() + ": "))
        << failed;
    EXPECT_EQ(log::filePath(), fs::path());
    log::info("still captured");
    EXPECT_TRUE(log::contains("still captured"));
}

TEST_F(Log, TheFolderFollowsXdgStateHomeThenHome) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // Copied before setenv changes the variable, because the text getenv points at may not survive
    // that. Afterwards `xdg` is only tested for null, which tells an unset variable from an empty
    // one.
    const std::string saved = xdg ? xdg : "";
    ::setenv("XDG_STATE_HOME", "/tmp/xdg-state", 1);
    EXPECT_EQ(log::defaultFileDirectory(), fs::path("/tmp/xdg-state/dropfront"));
    ::setenv("XDG_STATE_HOME", "relative", 1); // not absolute: ignored
    // The fallback can only be checked where HOME is set and not empty.
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_EQ(log::defaultFileDirectory(), fs::path(home) / ".local/state/dropfront");
    }
    // The environment is shared with the tests that run later in this process, so the variable is
    // restored, or removed if it was not there before.
    if (xdg) {
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
}

} // namespace
} // namespace df::test
