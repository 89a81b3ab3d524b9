/*
 * Converts between spreadsheet day serials and dates, times and numbers. The day serial counts
 * from the 1900 calendar with a 1900-02-29 at day 60, and the time of day is its fraction.
 * dateKindOfBuiltInFormat and dateKindOfFormatCode decide from a cell's number format whether its
 * value is a date, time, date-time, duration or plain number. formatSerial and formatNumber turn a
 * value into display text. parseNumber and parseDate read typed text back into a value and kind;
 * serialFromDate and dateOfDay are inverse mappings around day 60.
 */
#include "NumberRules.h"

#include <charconv>
#include <cmath>

namespace tabvelo {
namespace {

constexpr int kSecondsPerDay = 86400;
// 9999-12-31, the last day spreadsheet programs show as a date.
constexpr double kLastSerial = 2958466.0;

// Day 60 is 1900-02-29, which QDate lacks, so days below it count from 1899-12-31 and later days
// from 1899-12-30. Day 59 gives 1900-02-28 and day 61 gives 1900-03-01.
QDate dateOfDay(long long day) {
  if (day < 60) return QDate(1899, 12, 31).addDays(day);
  return QDate(1899, 12, 30).addDays(day);
}

bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads 1..maxDigits digits at `pos`.
std::optional<int> readInt(QStringView text, qsizetype& pos, int minDigits, int maxDigits) {
  int value = 0;
  int digits = 0;
  while (pos < text.size() && digits < maxDigits && isDigit(text[pos])) {
    value = value * 10 + (text[pos].unicode() - '0');
    ++pos;
    ++digits;
  }
  if (digits < minDigits) return std::nullopt;
  return value;
}

// "h:mm" or "h:mm:ss[.fff]" at `pos`, to the end of the text.
std::optional<double> readTime(QStringView text, qsizetype pos) {
  // "9:05" gives (9·3600 + 5·60) / 86400 ≈ 0.3785. Minutes and whole seconds need exactly two
  // digits, and anything left after them fails.
  const auto hours = readInt(text, pos, 1, 2);
  if (!hours || pos >= text.size() || text[pos] != QLatin1Char(':')) return std::nullopt;
  ++pos;
  const auto minutes = readInt(text, pos, 2, 2);
  if (!minutes) return std::nullopt;
  double seconds = 0;
  if (pos < text.size() && text[pos] == QLatin1Char(':')) {
    ++pos;
    const auto whole = readInt(text, pos, 2, 2);
    if (!whole) return std::nullopt;
    seconds = *whole;
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
      ++pos;
      double scale = 0.1;
      const qsizetype start = pos;
      while (pos < text.size() && isDigit(text[pos])) {
        seconds += (text[pos].unicode() - '0') * scale;
        scale /= 10;
        ++pos;
      }
      if (pos == start) return std::nullopt;
    }
  }
  // Hours above 23 are refused, so "24:00" is not a time.
  if (pos != text.size() || *hours > 23 || *minutes > 59 || seconds >= 60) return std::nullopt;
  return (*hours * 3600 + *minutes * 60 + seconds) / kSecondsPerDay;
}

}  // namespace

CellKind dateKindOfBuiltInFormat(int id) {
  switch (id) {
    case 14:
    case 15:
    case 16:
    case 17:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 57:
    case 58:
      return CellKind::Date;
    case 22:
      return CellKind::DateTime;
    case 18:
    case 19:
    case 20:
    case 21:
    case 32:
    case 33:
    case 34:
    case 35:
    case 45:
    case 47:
    case 55:
    case 56:
      return CellKind::Time;
    case 46:  // [h]:mm:ss
      return CellKind::Duration;
    default:
      return CellKind::Number;
  }
}

CellKind dateKindOfFormatCode(QStringView code) {
  // Only the first section decides (the one for positive numbers).
  bool year = false, day = false, month = false, hour = false, second = false, exponentE = false, digits = false,
       elapsed = false;
  // Quoted text, escaped characters and bracketed sections are skipped so their letters are not
  // counted. AM/PM, A/P and General are skipped for the same reason: their m, e and other letters
  // would otherwise count.
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == QLatin1Char(';')) break;
    if (c == QLatin1Char('"')) {
      const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
      if (end < 0) break;
      i = end;
      continue;
    }
    if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('[')) {
      const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
      if (end < 0) break;
      // Elapsed time ([h], [mm], [ss]) is a time; colours, conditions and locales are not.
      const QStringView inner = code.mid(i + 1, end - i - 1);
      if (!inner.isEmpty()) {
        const QChar first = inner[0].toLower();
        bool same = true;
        for (QChar other : inner) same = same && other.toLower() == first;
        // Only a bracket whose letters are all the same h, m or s counts. For example, "[h]:mm:ss"
        // sets hour, second and elapsed, while "[Red]" changes nothing.
        if (same && (first == QLatin1Char('h') || first == QLatin1Char('m') || first == QLatin1Char('s'))) {
          hour = hour || first == QLatin1Char('h');
          second = true;
          elapsed = true;
        }
      }
      i = end;
      continue;
    }
    if (code.mid(i).startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive)) {
      i += 4;
      continue;
    }
    if (code.mid(i).startsWith(QLatin1String("A/P"), Qt::CaseInsensitive)) {
      i += 2;
      continue;
    }
    if (code.mid(i).startsWith(QLatin1String("General"), Qt::CaseInsensitive)) {
      i += 6;
      continue;
    }
    switch (c.toLower().unicode()) {
      case 'y':
        year = true;
        break;
      case 'd':
        day = true;
        break;
      case 'm':
        month = true;
        break;
      case 'h':
        hour = true;
        break;
      case 's':
        second = true;
        break;
      case 'e':
        // Only a lowercase e sets exponentE; it counts as a date part only when no 0, # or ? digit
        // placeholder appears.
        exponentE = exponentE || c == QLatin1Char('e');
        break;
      case '0':
      case '#':
      case '?':
        digits = true;
        break;
      default:
        break;
    }
  }
  // m counts as a month only without h or s. So "mm:ss" is a Time and "yyyy-mm-dd hh:mm" a
  // DateTime. Elapsed time is checked after the date test, so a code with a date part never
  // becomes a Duration.
  const bool hasDate = year || day || (exponentE && !digits) || (month && !hour && !second);
  const bool hasTime = hour || second;
  if (hasDate && hasTime) return CellKind::DateTime;
  if (hasDate) return CellKind::Date;
  if (elapsed) return CellKind::Duration;
  if (hasTime) return CellKind::Time;
  return CellKind::Number;
}

QString formatNumber(double value) {
  if (!std::isfinite(value)) return QStringLiteral("#NUM!");
  // Whole values below 1e15 print without exponent or decimals (3.0 → "3"); others use 15
  // significant digits, so 0.1 + 0.2 prints as "0.3".
  if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(static_cast<long long>(value));
  return QString::number(value, 'g', 15);
}

QString formatSerial(double serial, CellKind kind) {
  // Negative, NaN (which fails serial >= 0) and too large serials are shown as plain numbers.
  if (!isDateKind(kind) || !(serial >= 0) || serial >= kLastSerial) return formatNumber(serial);
  // Rounding to whole seconds first lets 0.99999999 reach the next day instead of showing
  // 23:59:60.
  const long long totalSeconds = std::llround(serial * kSecondsPerDay);
  // Elapsed time keeps its whole hours: 10.6737 days are 256:10:10, not 16:10:10.
  if (kind == CellKind::Duration)
    return QStringLiteral("%1:%2:%3")
        .arg(totalSeconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
  const long long day = totalSeconds / kSecondsPerDay;
  const int seconds = static_cast<int>(totalSeconds % kSecondsPerDay);
  const QString time = QStringLiteral("%1:%2:%3")
                           .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  if (kind == CellKind::Time) return time;
  // Serial 1.5 as a DateTime gives day 1 and 43200 seconds, shown as "1900-01-01 12:00:00".
  const QString date = day == 60 ? QStringLiteral("1900-02-29") : dateOfDay(day).toString(QStringLiteral("yyyy-MM-dd"));
  if (kind == CellKind::Date) return date;
  return date + QLatin1Char(' ') + time;
}

double serialFromDate(QDate date, int secondsOfDay) {
  long long day = QDate(1899, 12, 30).daysTo(date);
  // This is the inverse of dateOfDay: 1900-02-28 is 60 days from 1899-12-30 and becomes serial 59,
  // while 1900-03-01 stays 61.
  if (day < 61) day -= 1;
  return static_cast<double>(day) + static_cast<double>(secondsOfDay) / kSecondsPerDay;
}

std::optional<double> parseNumber(QStringView text) {
  text = text.trimmed();
  // The 64-character limit keeps the copy within the 72-byte buffer below.
  if (text.isEmpty() || text.size() > 64) return std::nullopt;
  qsizetype pos = 0;
  if (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+')) ++pos;
  const qsizetype intStart = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  const qsizetype intDigits = pos - intStart;
  // Leading zeros ("007") and more than 15 integer digits make the text stay text. ".5" and "5."
  // are accepted.
  if (intDigits > 15 || (intDigits > 1 && text[intStart] == QLatin1Char('0'))) return std::nullopt;
  qsizetype fracDigits = 0;
  if (pos < text.size() && text[pos] == QLatin1Char('.')) {
    ++pos;
    const qsizetype fracStart = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    fracDigits = pos - fracStart;
  }
  if (intDigits + fracDigits == 0) return std::nullopt;
  if (pos < text.size() && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
    ++pos;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) ++pos;
    const qsizetype expStart = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    if (pos == expStart) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  char buffer[72];
  qsizetype length = 0;
  for (QChar c : text) {
    // A leading '+' is dropped because std::from_chars does not accept one; a '+' in the exponent
    // is kept.
    if (c != QLatin1Char('+') || length > 0) buffer[length++] = static_cast<char>(c.unicode());
  }
  double value = 0;
  const auto result = std::from_chars(buffer, buffer + length, value);
  // An out-of-range value such as "1e999" makes from_chars report an error, so it stays text.
  if (result.ec != std::errc() || result.ptr != buffer + length) return std::nullopt;
  return value;
}

std::optional<ParsedDate> parseDate(QStringView text) {
  text = text.trimmed();
  qsizetype pos = 0;
  // Text that does not start with a four-digit year is tried as a time of day alone.
  const auto year = readInt(text, pos, 4, 4);
  if (!year) {
    const auto time = readTime(text, 0);
    if (!time) return std::nullopt;
    return ParsedDate{*time, CellKind::Time};
  }
  if (pos >= text.size() || (text[pos] != QLatin1Char('-') && text[pos] != QLatin1Char('/'))) return std::nullopt;
  const QChar separator = text[pos++];
  const auto month = readInt(text, pos, 1, 2);
  // Both separators must match, so "2024-01/31" is refused.
  if (!month || pos >= text.size() || text[pos] != separator) return std::nullopt;
  ++pos;
  const auto day = readInt(text, pos, 1, 2);
  if (!day) return std::nullopt;
  const QDate date(*year, *month, *day);
  // Years below 1900 are refused; serials count from 1900, so those dates would have no valid
  // serial.
  if (!date.isValid() || *year < 1900) return std::nullopt;
  if (pos == text.size()) return ParsedDate{serialFromDate(date), CellKind::Date};
  // A date may be followed by a time after a space or a 'T'; the time must then run to the end.
  if (text[pos] != QLatin1Char(' ') && text[pos] != QLatin1Char('T')) return std::nullopt;
  const auto time = readTime(text, pos + 1);
  if (!time) return std::nullopt;
  return ParsedDate{serialFromDate(date) + *time, CellKind::DateTime};
}

}  // namespace tabvelo
