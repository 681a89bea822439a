#pragma once
#include <QString>
#include <optional>

/// Converts dates between the Gregorian calendar and the Korean lunisolar calendar for the lunar years
/// 1841 to 2043, from a built-in table of lunar month lengths and leap months, and writes the converted
/// date as text in one of thirteen layouts.
///
/// Layouts (the year always with all its digits; "two digits" pads month and day with a leading zero):
///   1 yyyy-MM-dd, 2 yyyy/MM/dd, 4 yyyy.MM.dd, 8 yyyyMMdd, 16 yyyy-M-d, 32 yyyy/M/d, 64 yyyy.M.d,
///   128 dd-MM-yyyy, 256 dd/MM/yyyy, 512 dd.MM.yyyy, 1024 d-M-yyyy, 2048 d/M/yyyy, 4096 d.M.yyyy.
/// Layout 0 means the object's OutputFormat(); any other value is written as layout 1.
///
/// A conversion that needs a lunar year outside the table, or is given a month or day that names no
/// date, answers std::nullopt (never a guessed date and never a read outside the table).
/// The object holds no state besides OutputFormat() and is used from one thread.
class Convlunar {
public:
    /// First and last lunar year of the built-in table.
    static constexpr int kFirstLunarYear = 1841;
    static constexpr int kLastLunarYear = 2043;

    /// OutputFormat() starts as layout 1.
    Convlunar() = default;

    /// The lunar date of the Gregorian date yy-mm-dd, written in layout OutFormat.
    /// A year before 1841 is taken as 1841 (month and day unchanged). A day beyond the month's end counts
    /// on into the following days. A date in a leap month is written with the month's number and no leap
    /// mark. Answers std::nullopt for a year after 2043, a month outside 1..12, a day below 1, and a date
    /// before the first lunar day of the table (23 January 1841) or after its last.
    [[nodiscard]] std::optional<QString> Sol2Lun(int yy, int mm, int dd, int OutFormat = 0) const;

    /// The Gregorian date of the lunar date yy-mm-dd, written in layout OutFormat. The month number always
    /// means the regular month of that number (a leap month cannot be named); a day beyond the month's
    /// length counts on into the following days (and so into a following leap month). The result may lie
    /// in the Gregorian year after the lunar year. Answers std::nullopt for a lunar year outside
    /// 1841..2043, a month outside 1..12 and a day below 1.
    [[nodiscard]] std::optional<QString> Lun2Sol(int yy, int mm, int dd, int OutFormat = 0) const;

    /// True when the Gregorian year ChkYear is a leap year (divisible by 4, and not by 100 unless by 400).
    static bool IsYoon(int ChkYear);

    /// The layout used when a call asks for layout 0; 1 after creation.
    int OutputFormat() const { return m_outputFormat; }
    void setOutputFormat(int vData) { m_outputFormat = vData; }

private:
    QString formatDate(int year, int month, int day, int outFormat) const;

    int m_outputFormat = 1;
};
