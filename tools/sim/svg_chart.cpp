/*
 * Draws the picture of a run as one SVG text: a lane for each entity of the verdict, a shared time
 * axis below and a legend at the foot. svg_chart creates a Chart, which alone turns seconds and
 * open ratios into coordinates, and hands it with the growing string to the draw functions. These
 * only append, and SVG paints later elements over earlier ones, so the order of the calls decides
 * what covers what. Text from the world and the verdict's problems goes through xml_escaped on its
 * way in.
 */
#include "svg_chart.hpp"

#include <algorithm>
#include <cmath>

#include "host/log_format.hpp"
#include "text/wording.hpp"

namespace ravelhatch::sim {

using text::counted;

namespace {

using host::cat;
using host::decimal;
using host::fixed;

// All sizes are in the units of the viewBox. The plot runs from x 270 to 890, with the entity's
// texts to its left and the expectation and result in the 110 units to its right.
constexpr double width = 1000;
constexpr double plot_left = 270;
constexpr double plot_right = width - 110;
constexpr double top = 70;
constexpr double lane_height = 46;
constexpr double lane_gap = 12;
constexpr double axis_height = 40;
constexpr double legend_height = 40;

// One decimal is a tenth of a unit, finer than the thinnest line drawn here.
std::string number(double value) { return fixed(value, 1); }

const char* colour_of(Expectation expectation) {
  switch (expectation) {
    case Expectation::opens:
      return "#1a7f37";
    case Expectation::stays_shut:
      return "#b35900";
    case Expectation::left_alone:
    case Expectation::not_a_door:
      return "#57606a";
  }
  // Reached only by a value that matches no enumerator; without it the function could end without
  // returning.
  return "#57606a";
}

// A tick spacing that gives at most a dozen ticks.
double tick_spacing(double span) {
  // The spacings must stay in rising order, because the first that fits wins: a span of 90 s gives
  // 18 steps of 5 s, too many, then 9 steps of 10 s, which is taken.
  for (const double spacing : {1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0, 300.0, 600.0}) {
    if (span / spacing <= 12) return spacing;
  }
  // For spans above 7200 s, which is 12 steps of 600 s.
  return 1200.0;
}

// The scale of one picture, fixed when it is made. Lanes count from 0, and y grows downwards as in
// SVG.
class Chart {
 public:
  // The span is kept above zero because x divides by it, and a run can end with no game time
  // passed. The height follows from the lanes: three give 70 + 3 * 58 + 40 + 40 = 324.
  Chart(const RunRecord& record, std::size_t lanes)
      : span_(std::max(record.game_seconds, 1e-3)),
        height_(top + static_cast<double>(lanes) * (lane_height + lane_gap) + axis_height +
                legend_height) {}

  // With a span of 60 s, second 15 lies at 270 + 620 * 0.25 = 425. Times outside the run land on
  // the nearer edge of the plot instead of running into the texts beside it.
  double x(double seconds) const {
    return plot_left + (plot_right - plot_left) * std::clamp(seconds / span_, 0.0, 1.0);
  }
  // Also called with the number of lanes, one past the last index, to find where the space below
  // the lanes begins.
  static double lane_top(std::size_t lane) {
    return top + static_cast<double>(lane) * (lane_height + lane_gap);
  }
  // The sign of the ratio is dropped, so -0.5 and 0.5 draw alike; sizes above 1 stay at the height
  // of 1, and a ratio that is not finite is drawn as 0. A full ratio rises 40 of the lane's 46
  // units, so in lane 0 a ratio of 0.5 lies at 70 + 46 - 20 = 96.
  static double y(std::size_t lane, float ratio) {
    const double magnitude = std::isfinite(ratio) ? std::min(1.0f, std::fabs(ratio)) : 0.0;
    return lane_top(lane) + lane_height - magnitude * (lane_height - 6);
  }
  double span() const { return span_; }
  double height() const { return height_; }

 private:
  double span_;
  double height_;
};

// Green for ok, red for wrong, grey for a door whose turn had not come.
const char* result_colour(const std::string& result) {
  if (result == "ok") return "#1a7f37";
  if (result == "late") return "#9a6700";
  return result == "WRONG" ? "#cf222e" : "#57606a";
}

// Appends one lane: background, texts, then the door's marks from back to front. The record and
// entity pointers are followed unchecked, so the run record and the world must outlive the verdict
// that is drawn.
void draw_lane(std::string& svg, const Chart& chart, std::size_t lane, const Verdict& verdict,
               const EntityVerdict& judged, const config::Settings& settings) {
  const EntityRecord& record = *judged.record;
  const WorldEntity& entity = *record.entity;
  const double lane_top = Chart::lane_top(lane);
  const double bottom = lane_top + lane_height;
  const char* colour = colour_of(judged.expected.expectation);

  svg += cat("<rect x=\"", number(plot_left), "\" y=\"", number(lane_top), "\" width=\"",
             number(plot_right - plot_left), "\" height=\"", number(lane_height),
             "\" fill=\"#f6f8fa\" stroke=\"#d0d7de\"/>\n");
  svg += cat("<text x=\"12\" y=\"", number(lane_top + 18), "\" class=\"label\"><tspan ",
             "font-weight=\"bold\">", std::string(1, entity.label), "</tspan>  ",
             xml_escaped(entity.place), "</text>\n");
  svg += cat("<text x=\"12\" y=\"", number(lane_top + 36), "\" class=\"small\">",
             xml_escaped(describe_entity(entity, settings)), "</text>\n");
  std::string expected = expectation_name(judged.expected.expectation);
  std::string result = result_word(verdict, judged);
  if (judged.expected.expectation == Expectation::not_a_door) expected = "not a door";
  // A result of "-" leaves its place empty; the check for an empty result below then skips the
  // element.
  if (result == "-") result.clear();
  svg += cat("<text x=\"", number(plot_right + 10), "\" y=\"", number(lane_top + 18),
             "\" class=\"small\" fill=\"", colour, "\">", xml_escaped(expected), "</text>\n");
  if (!result.empty()) {
    svg += cat("<text x=\"", number(plot_right + 10), "\" y=\"", number(lane_top + 36),
               "\" class=\"label\" fill=\"", result_colour(result), "\">", result, "</text>\n");
  }
  // An entity without a door has no ratios to plot, so its lane ends with the texts.
  if (!entity.door.has_value()) return;

  // Placed by the same scale as the ratios, so the line of a door meets the dashes exactly when
  // its ratio reaches full_open.
  const double full = Chart::y(lane, settings.full_open);
  svg += cat("<line x1=\"", number(plot_left), "\" y1=\"", number(full), "\" x2=\"",
             number(plot_right), "\" y2=\"", number(full),
             "\" stroke=\"#8c959f\" stroke-dasharray=\"4 3\"/>\n");
  // Points are joined by straight lines. This shows the movement truly because the record also
  // holds the frame before a change; without it, a door that stood shut for 20 s and then moved
  // would appear to open slowly all that time.
  svg += cat("<polyline fill=\"none\" stroke=\"", colour, "\" stroke-width=\"2\" points=\"");
  for (const RatioSample& sample : record.ratios) {
    svg += cat(number(chart.x(sample.at_seconds)), ",", number(Chart::y(lane, sample.ratio)), " ");
  }
  svg += "\"/>\n";
  for (std::size_t i = 0; i < record.attempts.size(); ++i) {
    const OpeningAttempt& attempt = record.attempts[i];
    // The tip of the triangle marks the moment of the call, and its title counts attempts from 1.
    const double at = chart.x(attempt.at_seconds);
    svg += cat("<path d=\"M", number(at - 5), " ", number(lane_top - 1), " L", number(at + 5), " ",
               number(lane_top - 1), " L", number(at), " ", number(lane_top + 8),
               " Z\" fill=\"#cf222e\"><title>attempt ", decimal(i + 1), " at ",
               fixed(attempt.at_seconds, 2), " s, force_flag ", decimal(attempt.force_flag),
               "</title></path>\n");
  }
  if (record.first_seen_at.has_value()) {
    svg += cat("<circle cx=\"", number(chart.x(*record.first_seen_at)), "\" cy=\"", number(bottom),
               "\" r=\"4\" fill=\"white\" stroke=\"#0969da\" stroke-width=\"2\">",
               "<title>first looked at by the plug-in at ", fixed(*record.first_seen_at, 2),
               " s</title></circle>\n");
  }
}

void draw_axis(std::string& svg, const Chart& chart, std::size_t lanes) {
  const double axis = Chart::lane_top(lanes) + 4;
  svg += cat("<line x1=\"", number(plot_left), "\" y1=\"", number(axis), "\" x2=\"",
             number(plot_right), "\" y2=\"", number(axis), "\" stroke=\"#24292f\"/>\n");
  const double spacing = tick_spacing(chart.span());
  // Counted in whole steps: a sum of spacings drifts and can lose the last tick.
  for (int step = 0; step * spacing <= chart.span() + 1e-9; ++step) {
    // The loop's limit has 1e-9 to spare because the span is a sum of frame steps: a run of 60 s
    // may add up to slightly less and would otherwise lose its last tick.
    const double t = step * spacing;
    const double at = chart.x(t);
    svg += cat("<line x1=\"", number(at), "\" y1=\"", number(axis), "\" x2=\"", number(at),
               "\" y2=\"", number(axis + 5), "\" stroke=\"#24292f\"/>\n");
    svg += cat("<text x=\"", number(at), "\" y=\"", number(axis + 18),
               "\" class=\"small\" text-anchor=\"middle\">", fixed(t, 0), "</text>\n");
  }
  svg += cat("<text x=\"", number(plot_right), "\" y=\"", number(axis + 32),
             "\" class=\"small\" text-anchor=\"end\">game time, seconds</text>\n");
}

// The marks for attempts, the first look and full_open repeat shapes and colours written out in
// draw_lane, so a change there needs the same change here. The x positions are set by hand to fit
// the wording.
void draw_legend(std::string& svg, const Chart& chart) {
  const double y = chart.height() - 16;
  svg += cat("<rect x=\"12\" y=\"", number(y - 10), "\" width=\"18\" height=\"12\" ",
             "fill=\"#d0d7de\"/>\n");
  svg += cat("<text x=\"36\" y=\"", number(y), "\" class=\"small\">loading screen</text>\n");
  svg += cat("<path d=\"M150 ", number(y - 10), " L160 ", number(y - 10), " L155 ", number(y - 1),
             " Z\" fill=\"#cf222e\"/>\n");
  svg += cat("<text x=\"166\" y=\"", number(y),
             "\" class=\"small\">opening attempt (door_set_open_ratio)</text>\n");
  svg += cat("<circle cx=\"425\" cy=\"", number(y - 4),
             "\" r=\"4\" fill=\"white\" stroke=\"#0969da\" stroke-width=\"2\"/>\n");
  svg += cat("<text x=\"435\" y=\"", number(y),
             "\" class=\"small\">first looked at by the plug-in</text>\n");
  svg += cat("<line x1=\"640\" y1=\"", number(y - 4), "\" x2=\"670\" y2=\"", number(y - 4),
             "\" stroke=\"#8c959f\" stroke-dasharray=\"4 3\"/>\n");
  svg += cat("<text x=\"676\" y=\"", number(y),
             "\" class=\"small\">full_open (the line is the open ratio)</text>\n");
}

}  // namespace

// Goes through the text once, so the ampersand of a replacement is not escaped again. With both
// kinds of quote replaced, the result fits inside an attribute as well as between tags.
std::string xml_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// The line under the title.
std::string run_summary(const Verdict& verdict) {
  // Tested first, so a run that was cut short shows no problems here even if the verdict lists
  // some.
  if (verdict.interrupted_at.has_value()) {
    return cat("interrupted at ", fixed(*verdict.interrupted_at, 1),
               " s; the doors are not judged");
  }
  if (verdict.problems.empty()) return "every door as the world expects";
  // Gives the count but quotes only the first problem, to stay on one line; the test above makes
  // sure there is one.
  return cat(counted(verdict.problems.size(), "problem"), ": ", verdict.problems.front());
}

}  // namespace

std::string svg_chart(const World& world, const RunRecord& record, const Verdict& verdict,
                      const config::Settings& settings) {
  const std::size_t lanes = verdict.entities.size();
  const Chart chart(record, lanes);
  std::string svg = cat("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", number(width),
                        "\" height=\"", number(chart.height()), "\" viewBox=\"0 0 ", number(width),
                        " ", number(chart.height()), "\">\n");
  // No fill in the style sheet: a style rule would override the fill attribute that gives each
  // status its colour. The default colour of the text comes from the group around everything.
  svg +=
      "<style>text{font-family:sans-serif}.title{font-size:18px;font-weight:bold}"
      ".label{font-size:14px}.small{font-size:12px}</style>\n";
  // The group opened here gives its fill to the texts that set none, and is closed at the very
  // end.
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n<g fill=\"#24292f\">\n";
  svg += cat("<text x=\"12\" y=\"28\" class=\"title\">ravelhatch-sim: world '",
             xml_escaped(world.name), "', ", fixed(record.game_seconds, 1), " s</text>\n");
  svg += cat("<text x=\"12\" y=\"50\" class=\"small\">", xml_escaped(run_summary(verdict)),
             "</text>\n");

  for (std::size_t lane = 0; lane < lanes; ++lane) {
    draw_lane(svg, chart, lane, verdict, verdict.entities[lane], settings);
  }
  // Over the lanes, so that the lanes' backgrounds do not hide it.
  const double lanes_bottom = Chart::lane_top(lanes) - lane_gap;
  for (const LoadingScreen& loading : world.loading_screens) {
    // A loading screen the run never reached is left out; with both ends held to the right edge it
    // would be a box without width. One that outlasts the run is cut off there: with a span of 60
    // s, a screen from 50 to 80 s is drawn from x 786.7 to 890.
    if (loading.from_seconds >= chart.span()) continue;
    const double from = chart.x(loading.from_seconds);
    const double until = chart.x(loading.until_seconds);
    svg += cat("<rect x=\"", number(from), "\" y=\"", number(top - 6), "\" width=\"",
               number(until - from), "\" height=\"", number(lanes_bottom - top + 6),
               "\" fill=\"#8c959f\" opacity=\"0.3\"><title>loading screen</title></rect>\n");
  }
  draw_axis(svg, chart, lanes);
  draw_legend(svg, chart);
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace ravelhatch::sim
