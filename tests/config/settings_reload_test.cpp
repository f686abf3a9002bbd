// Reading ravelhatch.ini again when it changes: real files in a temporary plug-in folder, the
// file system's questions counted, and the lines logged.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/settings_file.hpp"
#include "config/settings_watch.hpp"
#include "host/line.hpp"
#include "standin/temp_folder.hpp"
#include "support/captured_log.hpp"
#include "support/counted_files.hpp"

namespace ravelhatch::config {
namespace {

namespace fs = std::filesystem;
using host::line;
using host::MessageId;
using standin::utf8_of;
using standin::write_bytes;
using testing::CapturedLog;
using testing::CountedFiles;

// Tests use this for an edit that must show as a change; write_bytes is called directly where the
// write is to fall within the same clock tick.
void save(const fs::path& path, std::string_view bytes) { testing::save_later(path, bytes); }

// A plug-in folder inside a folder above, with the settings loaded from them at "init".
class SettingsReload : public ::testing::Test {
 protected:
  SettingsReload()
      : above_(temp_.make_folder("game")),
        beside_(temp_.make_folder("game/mods")),
        candidates_{utf8_of(beside_ / "ravelhatch.ini"), utf8_of(above_ / "ravelhatch.ini")} {}

  void init() {
    loaded_ = load_settings(candidates_, files_);
    log_.clear();
    files_.stamps = 0;
    files_.reads = 0;
  }
  // A reload against the settings in force; new settings are then in force.
  std::optional<Settings> reload() {
    std::optional<Settings> next = reload_settings(loaded_.watch, loaded_.settings, files_);
    if (next) loaded_.settings = *next;
    return next;
  }
  fs::path ini_beside() const { return beside_ / "ravelhatch.ini"; }
  fs::path ini_above() const { return above_ / "ravelhatch.ini"; }
  std::string kept_line(const fs::path& file, std::string_view why) const {
    return line<MessageId::settings_not_reloaded>(utf8_of(file), why).text;
  }

  // Built first and destroyed last, so the log capture outlives everything else in the fixture.
  CapturedLog log_;
  standin::TempFolder temp_;
  fs::path above_;
  fs::path beside_;
  std::vector<std::string> candidates_;
  CountedFiles files_;
  LoadedSettings loaded_;
};

TEST_F(SettingsReload, AnUnchangedFileCostsOneQueryAndNothingElse) {
  save(ini_beside(), "radius = 5\n");
  init();
  ASSERT_EQ(loaded_.watch.places.size(), 1u) << "only the file in use is watched";
  // Three checks make three stamp queries and no reads: the content is opened only after a stamp
  // differs.
  for (int check = 0; check < 3; ++check) EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(files_.stamps, 3);
  EXPECT_EQ(files_.reads, 0);
  EXPECT_TRUE(log_.messages().empty());
}

TEST_F(SettingsReload, AnEditIsReadAsInitReadsItWithItsWarnings) {
  save(ini_beside(), "radius = 5\n");
  init();
  save(ini_beside(), "radius = 10\nmodels = 0x12, zz\nradios = 3\n");
  const std::optional<Settings> reloaded = reload();
  ASSERT_TRUE(reloaded.has_value());
  Settings expected = default_settings();
  expected.radius = 10.0f;
  expected.models.push_back(0x12);
  EXPECT_EQ(*reloaded, expected);
  EXPECT_EQ(log_.messages(), (std::vector<std::string>{
                                 line<MessageId::settings_reloaded>(utf8_of(ini_beside())).text,
                                 line<MessageId::bad_model_hash>("zz").text,
                                 line<MessageId::unknown_ini_key>("radios").text}));
  EXPECT_EQ(files_.reads, 1);

  // The new file is the one watched now: no change, no work.
  log_.clear();
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_TRUE(log_.messages().empty());
}

TEST_F(SettingsReload, AFileThatCannotBeReadKeepsTheSettingsWithOneWarningPerChange) {
  struct Case {
    const char* name;
    std::string bytes;  // empty with folder: a folder takes the file's place
    bool folder;
    const char* why;
  };
  // An octal escape takes at most three digits, so "\0002" is a NUL followed by the character 2.
  // The length of 22 covers the mark and ten two-byte characters.
  const std::string utf16("\xff\xfer\0a\0d\0i\0u\0s\0 \0=\0 \0002\0", 22);
  // In the first row c3 opens a two-byte sequence but 28 cannot continue it, so the valid line
  // before it is not taken either. UTF-16 has a reason of its own, although it is not valid UTF-8
  // either.
  const Case cases[] = {
      {"not UTF-8", "radius = 2\n\xc3\x28\n", false, "not valid UTF-8"},
      {"UTF-16", utf16, false, "saved as UTF-16, not UTF-8"},
      {"over the limit", std::string(65537, '#'), false, "larger than 65536 bytes"},
      {"empty", "", false, "the file is empty, perhaps while being saved"},
      {"a folder", "", true, "a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left something at this path, so each case starts from a fresh file
    // and a fresh init.
    fs::remove_all(ini_beside());
    save(ini_beside(), "radius = 5\n");
    init();
    if (c.folder) {
      fs::remove(ini_beside());
      fs::create_directory(ini_beside());
    } else {
      save(ini_beside(), c.bytes);
    }
    EXPECT_EQ(reload(), std::nullopt);
    EXPECT_EQ(reload(), std::nullopt) << "the same file again says nothing more";
    EXPECT_EQ(log_.messages(), std::vector<std::string>{kept_line(ini_beside(), c.why)});

    // Saved again as it should be, it is read.
    log_.clear();
    fs::remove_all(ini_beside());
    save(ini_beside(), "radius = 7\n");
    // Moves the write time an hour on, so that the repaired file cannot share a stamp with the bad
    // one, however coarse the file system's clock is.
    fs::last_write_time(ini_beside(), fs::last_write_time(ini_beside()) + std::chrono::hours(1));
    const std::optional<Settings> fixed = reload();
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(fixed->radius, 7.0f);
  }
}

// Losing the file in use is no reason to switch: the radius of 20 above is ignored, though init
// would choose it now. The path stays watched, so the file is picked up when it returns.
TEST_F(SettingsReload, AVanishedFileKeepsTheSettingsEvenWithAFileAbove) {
  save(ini_beside(), "radius = 5\n");
  save(ini_above(), "radius = 20\n");
  init();
  fs::remove(ini_beside());
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(log_.messages(), std::vector<std::string>{kept_line(ini_beside(), "the file is gone")});

  log_.clear();
  save(ini_beside(), "radius = 6\n");
  const std::optional<Settings> back = reload();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->radius, 6.0f);
}

TEST_F(SettingsReload, OnTheDefaultsAFileAppearingInEitherPlaceIsRead) {
  init();
  EXPECT_EQ(loaded_.watch.places.size(), 2u);
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(files_.stamps, 2) << "one query for each place looked in";

  save(ini_above(), "radius = 20\n");
  std::optional<Settings> found = reload();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->radius, 20.0f);
  EXPECT_EQ(log_.messages(), std::vector<std::string>{
                                 line<MessageId::settings_reloaded>(utf8_of(ini_above())).text});

  // The file above is in use; one beside takes its place, as at init.
  save(ini_beside(), "radius = 3\n");
  found = reload();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->radius, 3.0f);
}

TEST_F(SettingsReload, AFilePassedOverAtInitIsNotReadAgainUntilItChanges) {
  save(ini_beside(), "\xff\xfe");  // UTF-16 beside: init reads the file above
  save(ini_above(), "radius = 20\n");
  init();
  // in_use is an index in order of preference, so 1 is the file above.
  ASSERT_EQ(loaded_.watch.in_use, 1u);
  save(ini_above(), "radius = 30\n");
  const std::optional<Settings> reloaded = reload();
  ASSERT_TRUE(reloaded.has_value());
  EXPECT_EQ(reloaded->radius, 30.0f);
  // The file beside still has the stamp seen at init, so it is skipped without being opened, and
  // its bad content causes no second attempt.
  EXPECT_EQ(files_.reads, 1) << "only the file above was read";
}

// An empty file is read again at each check even when its stamp stays the same, since the rest may
// arrive within one clock tick. Hence two reads but a single warning.
TEST_F(SettingsReload, AFileBeingSavedIsTriedAgainAtEveryCheckAndWarnedOnce) {
  save(ini_beside(), "radius = 5\n");
  init();
  save(ini_beside(), "");  // an editor that empties the file, then writes it
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(files_.reads, 2) << "tried again at the next check";
  EXPECT_EQ(log_.messages().size(), 1u);

  write_bytes(ini_beside(), "radius = 9\n");  // written whole within the same tick of the clock
  const std::optional<Settings> whole = reload();
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->radius, 9.0f);
}

// The first 11 bytes are a valid ini text on their own, so only comparing sizes reveals the cut.
// Taking it would set the radius to 10 and silently lose max_doors.
TEST_F(SettingsReload, AReadShorterThanTheFileWasAMomentAgoIsNotTaken) {
  save(ini_beside(), "radius = 5\n");
  init();
  save(ini_beside(), "radius = 10\nmax_doors = 2\n");
  files_.cut_reads_to = 11;  // "radius = 10" without the rest
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(log_.messages(),
            std::vector<std::string>{kept_line(
                ini_beside(), "its size changed while it was read, perhaps while being saved")});

  // The file is not saved again here, so a refused short read must not mark the change as dealt
  // with.
  files_.cut_reads_to.reset();
  const std::optional<Settings> whole = reload();
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->max_doors, 2u);
}

// When the settings turn reloading off, nothing is watched: the later edit is not noticed, and not
// even a stamp is queried.
TEST_F(SettingsReload, ReloadFalseWatchesNothing) {
  save(ini_beside(), "reload = false\n");
  init();
  EXPECT_FALSE(loaded_.watch.watching());
  save(ini_beside(), "radius = 3\n");
  EXPECT_EQ(reload(), std::nullopt);
  EXPECT_EQ(files_.stamps, 0);

  // A reload that turns it off reads that file and then watches no more.
  save(ini_beside(), "radius = 5\n");
  init();
  save(ini_beside(), "radius = 6\nreload = off\n");
  // The settings from this last reload still count; only the checks after it stop.
  ASSERT_TRUE(reload().has_value());
  EXPECT_FALSE(loaded_.watch.watching());
}

// A save that leaves every setting as it is returns nothing: silent when the file in force says
// what it said before, warnings and all; otherwise one line for the file and its warnings. Either
// way the new stamp is remembered, so the next check reads nothing.
TEST_F(SettingsReload, ASaveThatChangesNoSettingIsSilentUnlessItsWarningsChanged) {
  struct Case {
    const char* name;
    std::string saved;
    bool speaks;
    std::vector<host::Line> warnings;
  };
  const std::string in_force = "radius = 5\nradios = 3\n";
  const Case cases[] = {
      {"the same bytes", in_force, false, {}},
      {"other bytes, the same settings and warnings",
       "; tuned\nRadius = 5.0\nradios = 4\n",
       false,
       {}},
      {"a new warning",
       in_force + "max_door = 3\n",
       true,
       {line<MessageId::unknown_ini_key>("radios"), line<MessageId::unknown_ini_key>("max_door")}},
      {"a warning gone", "radius = 5\n", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    save(ini_beside(), in_force);
    init();
    save(ini_beside(), c.saved);
    EXPECT_EQ(reload(), std::nullopt);
    std::vector<std::string> expected;
    if (c.speaks) {
      expected.push_back(line<MessageId::settings_unchanged>(utf8_of(ini_beside())).text);
      for (const host::Line& warning : c.warnings) expected.push_back(warning.text);
    }
    EXPECT_EQ(log_.messages(), expected);
    EXPECT_EQ(reload(), std::nullopt);
    EXPECT_EQ(files_.reads, 1) << "the new stamp is remembered";
    EXPECT_EQ(log_.messages(), expected);
  }
}

// A hundred misspelt keys, saved unchanged every half second for a minute and checked every two
// seconds: not one line.
TEST_F(SettingsReload, AFileWithAHundredWarningsSavedUnchangedSaysNothing) {
  std::string text = "radius = 12\n";
  for (int n = 0; n < 100; ++n) text += "radious_" + std::to_string(n) + " = 1\n";
  save(ini_beside(), text);
  init();
  for (int save_count = 1; save_count <= 120; ++save_count) {
    save(ini_beside(), text);
    if (save_count % 4 == 0) {
      EXPECT_EQ(reload(), std::nullopt);
    }
  }
  EXPECT_EQ(files_.reads, 30);
  EXPECT_TRUE(log_.messages().empty());
}

// A file that another program holds open while init runs: init passes it over; every check
// tries it again, whether or not its time and size change, with one warning while it stays
// locked, and the first check after it is let go applies it as a reload does.
TEST_F(SettingsReload, AFileLockedAtInitIsReadAtTheFirstCheckAfterItIsLetGo) {
  struct Case {
    const char* name;
    const char* text;
    MessageId read_line;
  };
  const Case cases[] = {
      {"with a setting of its own", "radius = 5\n", MessageId::settings_reloaded},
      {"with the defaults", "; nothing set\n", MessageId::settings_unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(ini_beside());
    save(ini_beside(), c.text);
    files_.locked = utf8_of(ini_beside());
    init();
    ASSERT_EQ(loaded_.settings, default_settings());
    ASSERT_FALSE(loaded_.watch.in_use.has_value());

    EXPECT_EQ(reload(), std::nullopt);
    EXPECT_EQ(reload(), std::nullopt);
    EXPECT_EQ(files_.reads, 2) << "tried again at each check";
    EXPECT_EQ(log_.messages(),
              std::vector<std::string>{kept_line(
                  ini_beside(), "it cannot be opened or read, perhaps locked while being saved")});

    log_.clear();
    files_.locked.reset();
    const std::optional<Settings> read = reload();
    EXPECT_EQ(read.has_value(), c.read_line == MessageId::settings_reloaded);
    if (read) {
      EXPECT_EQ(read->radius, 5.0f);
    }
    const std::string path = utf8_of(ini_beside());
    EXPECT_EQ(log_.messages(),
              std::vector<std::string>{c.read_line == MessageId::settings_reloaded
                                           ? line<MessageId::settings_reloaded>(path).text
                                           : line<MessageId::settings_unchanged>(path).text});
    EXPECT_EQ(loaded_.watch.in_use, 0u);
    log_.clear();
    EXPECT_EQ(reload(), std::nullopt);
    EXPECT_EQ(files_.reads, 3) << "read once let go, then only asked about";
    EXPECT_TRUE(log_.messages().empty());
  }
}

// Locked at init with a file above: the file above is in force until the one beside is let go.
TEST_F(SettingsReload, AFileLockedAtInitTakesThePlaceOfTheFileAboveOnceLetGo) {
  save(ini_beside(), "radius = 5\n");
  save(ini_above(), "radius = 20\n");
  files_.locked = utf8_of(ini_beside());
  init();
  ASSERT_EQ(loaded_.settings.radius, 20.0f);
  files_.locked.reset();
  const std::optional<Settings> read = reload();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->radius, 5.0f);
}

}  // namespace
}  // namespace ravelhatch::config
