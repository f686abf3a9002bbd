/*
 * Draws the level as a grid of characters and appends the legend. draw_map creates one Canvas,
 * paints it layer by layer and reads it back once as text; world units become cells only inside
 * the canvas. A later layer overwrites an earlier one, except the ring, which fills blank cells
 * only, so the order of the painting calls decides what stays visible.
 */
#include "terminal_map.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "host/log_format.hpp"

namespace ravelhatch::sim {
namespace {

// Below this magnitude the plug-in counts a door as shut; its glyph says so too.
constexpr float shut_below = 0.05f;

class Canvas {
 public:
  // The extra column and row give both edges of the level a cell: a width of 40 at 1 unit per
  // column has positions 0 to 40, so 41 columns. cells_ is sized from columns_ and rows_, so it
  // must stay declared after them. Neither scale value may be zero.
  Canvas(const World& world, MapScale scale)
      : scale_(scale),
        columns_(static_cast<int>(std::lround(world.width / scale.units_per_column)) + 1),
        rows_(static_cast<int>(std::lround(world.height / scale.units_per_row)) + 1),
        cells_(static_cast<std::size_t>(columns_ * rows_), ' ') {}

  // Puts `glyph` where the world point lies; nothing outside the level.
  void put(Point point, char glyph, int column_offset = 0) {
    const int column = static_cast<int>(std::lround(point.x / scale_.units_per_column));
    // Row 0 is printed first, so y is flipped: with 11 rows of 2 units, y = 0 lands in row 10 and
    // y = 20 in row 0.
    const int row = rows_ - 1 - static_cast<int>(std::lround(point.y / scale_.units_per_row));
    put_cell(column + column_offset, row, glyph);
  }

  // A straight line of `glyph` from one point to another, one step per half cell.
  void line(Point from, Point to, char glyph) {
    const float length = std::hypot((to.x - from.x) / scale_.units_per_column,
                                    (to.y - from.y) / scale_.units_per_row);
    // The length is in cells, so 3.2 cells take 7 steps. At least one step keeps the division
    // below defined when both ends coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
    for (int i = 0; i <= steps; ++i) {
      const float share = static_cast<float>(i) / static_cast<float>(steps);
      put({from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share}, glyph);
    }
  }

  // The circle of `radius` around `centre`, only on cells that hold nothing else yet.
  void ring(Point centre, float radius, char glyph) {
    const int steps = std::max(16, static_cast<int>(radius * 16));
    for (int i = 0; i < steps; ++i) {
      const double angle = 2 * std::numbers::pi * i / steps;
      const Point point{centre.x + radius * static_cast<float>(std::cos(angle)),
                        centre.y + radius * static_cast<float>(std::sin(angle))};
      const int column = static_cast<int>(std::lround(point.x / scale_.units_per_column));
      const int row = rows_ - 1 - static_cast<int>(std::lround(point.y / scale_.units_per_row));
      // inside() has to come first, because cell() indexes without a check.
      if (inside(column, row) && cell(column, row) == ' ') put_cell(column, row, glyph);
    }
  }

  std::string text() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) {
      std::string line(cells_.begin() + row * columns_, cells_.begin() + (row + 1) * columns_);
      // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
      // erased.
      line.erase(line.find_last_not_of(' ') + 1);
      out += line;
      out += '\n';
    }
    return out;
  }

 private:
  bool inside(int column, int row) const {
    return column >= 0 && column < columns_ && row >= 0 && row < rows_;
  }
  // Only for a cell inside the map: then no index is negative.
  std::size_t index_of(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }
  char cell(int column, int row) const { return cells_[index_of(column, row)]; }
  void put_cell(int column, int row, char glyph) {
    if (inside(column, row)) cells_[index_of(column, row)] = glyph;
  }

  MapScale scale_;
  int columns_;
  int rows_;
  std::string cells_;
};

}  // namespace

char door_glyph(float ratio, float full_open) {
  // The sign is dropped, so -0.5 shows '/' just as 0.5 does; a NaN or infinite ratio counts as 0.
  const float magnitude = std::isfinite(ratio) ? std::fabs(ratio) : 0.0f;
  if (magnitude >= full_open) return 'O';
  if (magnitude < shut_below) return 'X';
  return '/';
}

std::string draw_map(const World& world, const RunRecord& record, float radius, float full_open,
                     MapScale scale) {
  Canvas canvas(world, scale);
  for (const Wall& wall : world.walls) canvas.line(wall.from, wall.to, '#');
  // Each point is joined to the one before it, so a path of fewer than two points draws nothing.
  for (std::size_t i = 1; i < world.focus_path.size(); ++i) {
    canvas.line(world.focus_path[i - 1].position, world.focus_path[i].position, '.');
  }
  canvas.ring(record.focus, radius, ':');
  for (const EntityRecord& entity : record.entities) {
    const char glyph =
        entity.entity->door.has_value() ? door_glyph(entity.last_ratio(), full_open) : '?';
    canvas.put(entity.entity->position, glyph);
    canvas.put(entity.entity->position, entity.entity->label, 1);
  }
  // Painted last, so the focus shows even on a door's cell.
  canvas.put(record.focus, '@');

  std::string out = canvas.text();
  out += host::cat("@ = focus object   : = search radius ", host::fixed(radius, 1),
                   "   . = path   # = wall\n");
  out += "X = shut   / = opening   O = fully open   ? = no door component\n";
  out += "a letter beside one: the door of that name in the door table\n";
  return out;
}

}  // namespace ravelhatch::sim
