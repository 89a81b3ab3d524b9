#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

#include "SheetData.h"

namespace tabvelo {

// Serial day numbers of the 1900 date system: day 1 = 1900-01-01, day 60 the spreadsheet
// programs' 1900-02-29. Workbooks in the 1904 system are moved by this many days on reading.
inline constexpr double k1904Offset = 1462.0;

// The kind of date a number format shows: Date, DateTime, Time, Duration (elapsed time such as
// "[h]:mm:ss"), or Number when it is none.
CellKind dateKindOfBuiltInFormat(int numFmtId);
CellKind dateKindOfFormatCode(QStringView code);

// Up to 15 significant digits, no trailing zeros, no exponent below 1e15.
QString formatNumber(double value);
// "2024-01-31", "2024-01-31 08:30:00", "08:30:00" or, for a duration, "255:10:10"; other kinds
// fall back to formatNumber.
QString formatSerial(double serial, CellKind kind);

double serialFromDate(QDate date, int secondsOfDay = 0);

// A plain decimal number as a person types it: sign, digits, one point, an exponent; no
// leading zeros ("007" stays text) and at most 15 digits (identity numbers stay text).
[[nodiscard]] std::optional<double> parseNumber(QStringView text);

struct ParsedDate {
  double serial = 0;
  CellKind kind = CellKind::Date;
};
// "2024-01-31", "2024/1/31", either with " 8:30" or " 8:30:15"; "8:30:15" alone is a time; an
// ISO "T" between date and time is accepted as well.
[[nodiscard]] std::optional<ParsedDate> parseDate(QStringView text);

}  // namespace tabvelo
