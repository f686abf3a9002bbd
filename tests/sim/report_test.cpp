// What a person sees of a run: the terminal map, the door table, the picture, the log lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console.hpp"
#include "delay_table.hpp"
#include "door_table.hpp"
#include "host/line.hpp"
#include "support/logged_lines.hpp"
#include "svg_chart.hpp"
#include "terminal_map.hpp"
#include "tick_cost.hpp"
#include "worlds.hpp"

namespace ravelhatch::sim {
namespace {

constexpr std::uint64_t listed = 0x88f8e77793317ce0;
// What the reads cost in a run: 40 us for one, 300 us for a chunk.
constexpr ReadCosts reads{40e-6, 300e-6};
// The log of a run in which the plug-in took the game build.
const std::vector<std::string> bound_log = {
    testing::logged_text(host::line<host::MessageId::verified_game_build>("0x10000"))};

standin::DoorSpec door_at(float ratio) {
  standin::DoorSpec door;
  door.open_ratio = ratio;
  return door;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A room of 12 by 8 units with three doors and a door frame without a door.
class Report : public ::testing::Test {
 protected:
  Report() {
    world.name = "room & <hall>";
    world.width = 12;
    world.height = 8;
    world.walls = {{{0, 0}, {12, 0}}, {{0, 8}, {12, 8}}};
    world.focus_path = {{0, {2, 4}}, {10, {10, 4}}};
    world.loading_screens = {{0, 1}};
    world.default_seconds = 10;
    world.entities = {{'a', "west", {4, 8}, listed, door_at(0)},
                      {'b', "middle", {6, 0}, listed, door_at(0.5f)},
                      {'c', "east", {10, 8}, listed, door_at(1)},
                      {'e', "east", {8, 0}, listed, std::nullopt}};
    record.game_seconds = 10;
    record.focus = {6, 4};
    for (const WorldEntity& entity : world.entities) {
      EntityRecord entry;
      entry.entity = &entity;
      if (entity.door.has_value()) entry.ratios = {{0, entity.door->open_ratio}};
      record.entities.push_back(entry);
    }
    EntityRecord& b = record.entities[1];
    b.ratios = {{0, 0}, {3, 0}, {3.5f, 0.5f}};
    b.attempts = {{3, 1, 0}, {6, 1, 1}};
    b.first_seen_at = 3;
    b.changed_by_call = true;
    EntityRecord& c = record.entities[2];
    c.first_seen_at = 2.5;
  }

  World world;
  RunRecord record;
  config::Settings settings = config::default_settings();
};

TEST_F(Report, TheMapShowsWallsPathRadiusFocusAndEachDoorsStateAndLetter) {
  const std::string map = draw_map(world, record, 2.0f, 0.97f);
  // Rows are two units apart: y = 8, 6, 4, 2, 0 from the top.
  EXPECT_EQ(map,
            "####Xa####Oc#\n"
            "    :::::\n"
            "  ....@....\n"
            "    :::::\n"
            "######/b?e###\n"
            "@ = focus object   : = search radius 2.0   . = path   # = wall\n"
            "X = shut   / = opening   O = fully open   ? = no door component\n"
            "a letter beside one: the door of that name in the door table\n");
}

TEST(DoorGlyph, TellsShutOpeningAndFullyOpenByMagnitude) {
  EXPECT_EQ(door_glyph(0.0f, 0.97f), 'X');
  EXPECT_EQ(door_glyph(-0.049f, 0.97f), 'X');
  EXPECT_EQ(door_glyph(0.05f, 0.97f), '/');
  EXPECT_EQ(door_glyph(-0.969f, 0.97f), '/');
  EXPECT_EQ(door_glyph(-0.97f, 0.97f), 'O');
  EXPECT_EQ(door_glyph(std::numeric_limits<float>::quiet_NaN(), 0.97f), 'X');
}

TEST_F(Report, TheDoorTableHasOneAlignedRowPerEntity) {
  record.entities[1].ratios.push_back({4, 1.0f});
  record.entities[1].fully_open_at = 4.0;
  const Verdict verdict = judge_run(world, record, settings, bound_log, reads);
  const std::string table = door_table(verdict, settings);
  EXPECT_EQ(table,
            "door  where   kind               ratio  attempts  expected    result\n"
            "a     west    hinged             0.000         0  opens       WRONG\n"
            "b     middle  hinged             1.000         2  opens       ok\n"
            "c     east    hinged, open       1.000         0  left alone  ok\n"
            "e     east    no door component      -         -  -           -\n");
}

// In reach from 6 s, when the world has been ready for the start delay of 5 s.
TEST_F(Report, TheDelayTableShowsEachDoorThePlugInShouldAttemptThatCameIntoRange) {
  record.entities[1].ratios.push_back({7.5, 1.0f});
  record.entities[1].fully_open_at = 7.5;
  record.entities[1].attempts = {{6.5, 1, 0}, {7, 1, 0}};
  const Verdict verdict = judge_run(world, record, settings, bound_log, reads);
  EXPECT_EQ(delay_table(verdict),
            "delay, counted while in range with the world ready and the start delay past\n"
            "(times of the run; next wait: the longest wait for a next attempt):\n"
            "door  came in range  first seen  first attempt  waited  next wait  open after\n"
            "a            6.00 s           -              -  4.00 s          -           -\n"
            "b            6.00 s      3.00 s         6.50 s  0.50 s     0.50 s      1.50 s\n"
            "longest wait for a first attempt: 4.00 s (door a), at most 2.00 s\n"
            "longest wait for a next attempt:  0.50 s (door b), at most 5.00 s\n"
            "(at most: the interval of 1.00 s and 1.00 s to spare; for a next attempt also\n"
            "  retry_secs of 3.00 s, after 6 attempts the long spacing of 30.00 s instead)\n");

  world.focus_path = {{0, {40, 40}}};  // far from every door
  EXPECT_EQ(delay_table(judge_run(world, record, settings, {}, reads)),
            "delay: no door that the plug-in should attempt came into range\n");
}

// After six attempts a door that stays shut waits for the long spacing: the longest wait for a
// next attempt is shown beside its own limit, not beside the one of retry_secs it did not have.
TEST_F(Report, TheLongestNextWaitStandsBesideItsOwnLimit) {
  world.default_seconds = 20;
  record.game_seconds = 20;
  record.entities[1].attempts = {{6, 1, 0}, {6.5, 1, 0}, {7, 1, 0},   {7.5, 1, 0},
                                 {8, 1, 0}, {8.5, 1, 0}, {18.5, 1, 0}};
  const std::string table = delay_table(judge_run(world, record, settings, bound_log, reads));
  EXPECT_NE(table.find("longest wait for a next attempt:  10.00 s (door b), at most 32.00 s\n"),
            std::string::npos)
      << table;
}

// A terminal of 80 columns shows every line of the tables and the cost whole, its last column
// free, for every built-in world, with the widest figures a run shows, both at the end of a run
// and when it is cut short before any door's turn ("not yet", the widest result), and no word of
// a door's kind is lost.
TEST(Tables, FitEightyColumnsForEveryBuiltInWorld) {
  const config::Settings settings = config::default_settings();
  TickCost cost(1.0, 4);
  for (const double seconds : {123.4e-3, 0.5e-3, 99.9e-3, 1e-6}) cost.add_tick(1.0, seconds);
  const std::string cost_block = tick_cost_text(cost, {1e-6, 99999.9e-6, 999.9e-6});
  for (const World& world : built_in_worlds()) {
    for (const bool cut_short : {false, true}) {
      RunRecord record;
      record.game_seconds = cut_short ? 0.5 : world.default_seconds;
      for (const WorldEntity& entity : world.entities) {
        EntityRecord entry;
        entry.entity = &entity;
        if (entity.door.has_value()) entry.ratios = {{0, entity.door->open_ratio}};
        // The widest figures a run shows: attempts in two digits, times in three.
        entry.attempts.assign(10, {100.0, 1.0f, 0});
        entry.first_seen_at = 100.0;
        entry.fully_open_at = 200.0;
        record.entities.push_back(entry);
      }
      const Verdict verdict = judge_run(world, record, settings, {}, reads);
      const std::string doors = door_table(verdict, settings);
      std::string tables = doors;
      tables += delay_table(verdict);
      tables += cost_block;
      std::istringstream lines(tables);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 80u) << world.name << ": " << line;
      }
      std::istringstream words(doors);
      std::string table_words;
      for (std::string word; words >> word;) table_words += word + ' ';
      for (const WorldEntity& entity : world.entities) {
        std::istringstream kind(describe_entity(entity, settings));
        for (std::string word; kind >> word;) {
          EXPECT_NE(table_words.find(word + ' '), std::string::npos)
              << world.name << ": " << entity.label << ": " << word << "\n"
              << doors;
        }
      }
    }
  }
}

// The kind takes the width the other columns leave and wraps there, after a comma where it can.
TEST_F(Report, TheDoorTableWrapsTheKindWithinEightyColumns) {
  world.entities[0].place = "west, by the long window";
  world.entities[0].door->behaviour.stuck_attempts = 2;
  world.entities[0].door->behaviour.needs_force = true;
  const Verdict verdict = judge_run(world, record, settings, bound_log, reads);
  EXPECT_EQ(door_table(verdict, settings),
            "door  where                     kind        ratio  attempts  expected    result\n"
            "a     west, by the long window  hinged,     0.000         0  stays shut  WRONG\n"
            "                                stuck for\n"
            "                                2\n"
            "                                attempts,\n"
            "                                needs\n"
            "                                force\n"
            "b     middle                    hinged      0.500         2  opens       WRONG\n"
            "c     east                      hinged,     1.000         0  left alone  ok\n"
            "                                open\n"
            "e     east                      no door         -         -  -           -\n"
            "                                component\n");
}

TEST_F(Report, ThePictureHasALaneForEachEntityWithItsAttemptsMarked) {
  const Verdict verdict = judge_run(world, record, settings, {}, reads);
  const std::string svg = svg_chart(world, record, verdict, settings);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  EXPECT_EQ(occurrences(svg, "<polyline"), 3u) << "one ratio line for each door";
  EXPECT_EQ(occurrences(svg, "<title>attempt "), 2u);
  EXPECT_NE(svg.find("<title>attempt 2 at 6.00 s, force_flag 1</title>"), std::string::npos);
  EXPECT_EQ(occurrences(svg, "<title>first looked at by the plug-in at "), 2u);
  EXPECT_EQ(occurrences(svg, "<title>loading screen</title>"), 1u);
  // Texts are escaped: the world's name holds characters that XML reserves.
  EXPECT_NE(svg.find("world 'room &amp; &lt;hall&gt;'"), std::string::npos);
  EXPECT_EQ(svg.find("<hall>"), std::string::npos);
  // The open ratio runs from the floor of a lane (0) to 6 units below its top (1); time runs
  // over the run's 10 s from x = 270 to x = 890. b's lane spans y = 128 to 174.
  EXPECT_NE(svg.find("points=\"270.0,174.0 456.0,174.0 487.0,154.0 \""), std::string::npos);
}

// The colour of each status is a fill attribute; a fill in the style sheet would override every
// one of them and make "ok" and "WRONG" look alike.
TEST_F(Report, ThePictureShowsEachResultInItsOwnColour) {
  const Verdict verdict = judge_run(world, record, settings, {}, reads);
  ASSERT_FALSE(verdict.entities[0].problem.empty()) << "a never opened";
  ASSERT_TRUE(verdict.entities[2].problem.empty()) << "c was left alone";
  const std::string svg = svg_chart(world, record, verdict, settings);
  const std::size_t style = svg.find("<style>");
  ASSERT_NE(style, std::string::npos);
  const std::string sheet = svg.substr(style, svg.find("</style>", style) - style);
  EXPECT_EQ(sheet.find("fill"), std::string::npos) << sheet;
  EXPECT_NE(svg.find("fill=\"#cf222e\">WRONG</text>"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#1a7f37\">ok</text>"), std::string::npos);
}

// Cut short before door a's turn: the picture says so in grey, and the table "not yet".
TEST_F(Report, ThePictureAndTheTableOfAShortRunShowADoorWhoseTurnHadNotCome) {
  world.default_seconds = 40;
  record.game_seconds = 7;
  const Verdict verdict = judge_run(world, record, settings, bound_log, reads);
  ASSERT_FALSE(verdict.entities[0].turn_came);
  EXPECT_NE(svg_chart(world, record, verdict, settings).find("fill=\"#57606a\">not yet</text>"),
            std::string::npos);
  EXPECT_NE(door_table(verdict, settings)
                .find("a     west    hinged             0.000         0  "
                      "opens       not yet\n"),
            std::string::npos);
}

TEST_F(Report, ThePictureAndTheTableOfAnInterruptedRunJudgeNoDoor) {
  record.entities[0].ratios.back().ratio = 1;
  Verdict verdict = judge_run(world, record, settings, {}, reads);
  verdict.problems.clear();
  verdict.interrupted_at = 4;
  const std::string svg = svg_chart(world, record, verdict, settings);
  EXPECT_NE(svg.find(">interrupted at 4.0 s; the doors are not judged</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">ok</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">WRONG</text>"), std::string::npos);
  const std::string table = door_table(verdict, settings);
  EXPECT_EQ(table.find("ok\n"), std::string::npos) << table;
  EXPECT_EQ(table.find("WRONG"), std::string::npos) << table;
}

TEST(XmlEscaped, WritesTheReservedCharactersAsEntities) {
  EXPECT_EQ(xml_escaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(xml_escaped("plain"), "plain");
}

TEST(LogLine, ShowsTheHostsTimeStampTheLevelAndTheLine) {
  EXPECT_EQ(format_log_line({2, "[ravelhatch] shutdown", 7.0163}),
            "[   7.016] info  [ravelhatch] shutdown\n");
  EXPECT_EQ(format_log_line({3, "[ravelhatch] x", 0}), "[   0.000] warn  [ravelhatch] x\n");
  EXPECT_EQ(format_log_line({4, "[ravelhatch] x", 12345.5}), "[12345.500] error [ravelhatch] x\n");
  EXPECT_EQ(format_log_line({9, "odd", 1}), "[   1.000] level 9 odd\n");
}

}  // namespace
}  // namespace ravelhatch::sim
