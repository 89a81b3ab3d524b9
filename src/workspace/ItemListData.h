#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lz {

// PNG bytes of one 32×32 picture. Shared, so a picture cached per file type is stored once
// however many rows show it.
using Picture = std::shared_ptr<const std::vector<std::uint8_t>>;

// A picture list of the item list: rows refer to pictures by index.
class PictureGroup {
 public:
  int append(Picture picture) {
    m_pictures.push_back(std::move(picture));
    return static_cast<int>(m_pictures.size()) - 1;
  }
  int size() const { return static_cast<int>(m_pictures.size()); }
  // nullptr for an index outside the group.
  const Picture& at(int index) const {
    static const Picture none;
    return index >= 0 && index < size() ? m_pictures[static_cast<std::size_t>(index)] : none;
  }

 private:
  std::vector<Picture> m_pictures;
};

enum class ItemViewMode { Icon, Detail };

struct ItemColumn {
  std::string title;
  int width = 0;
};

struct ItemRow {
  std::vector<std::string> texts;  // one per column; a missing text reads as empty
  int picture = 0;
  int itemValue = 0;
  // Exact keys of columns whose text only renders a number or a time (a size in bytes, a
  // time as a day number): sorting compares these instead of reading the texts back, which
  // a 12-hour clock without AM/PM would make ambiguous. Indexed by column; missing = the text.
  std::vector<std::optional<double>> sortKeys;
  // A folder row listed before its details were looked up: its detail texts and keys are
  // still empty (see Workspace::completeRowDetails).
  bool detailsPending = false;

  const std::string& text(std::size_t column) const {
    static const std::string empty;
    return column < texts.size() ? texts[column] : empty;
  }
};

// A change of a few rows, told to the view instead of a whole new list: `count` rows from
// `row` were appended, were removed, or show new texts.
struct ListEdit {
  enum class Kind { Appended, Removed, Changed };
  Kind kind = Kind::Changed;
  int row = 0;
  int count = 1;
};

// What `ItemList` shows: columns, rows, the attached picture group, the view mode and the
// selected row (-1 when none).
struct ItemListData {
  ItemViewMode mode = ItemViewMode::Icon;
  std::vector<ItemColumn> columns;
  std::vector<ItemRow> rows;
  PictureGroup pictures;
  int selected = -1;
  // Shown in place of the rows when not empty: why a folder tab lists nothing.
  std::string notice;
  // Grows with every change, so a view can tell whether it must re-read the data.
  std::uint64_t revision = 0;

  bool hasSelection() const { return selected >= 0 && selected < static_cast<int>(rows.size()); }
  const ItemRow* selectedRow() const { return hasSelection() ? &rows[static_cast<std::size_t>(selected)] : nullptr; }
};

}  // namespace lz
