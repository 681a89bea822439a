#pragma once
#include <QString>

class QWidget;
class SpreadGrid;

/// The layout file of a window: one ini file per window under the program folder's "FormIni", named
/// after the window (its objectName) and a suffix, holding the window's position ("FormPosition") and per
/// grid its column widths (grid name + "_ColsWidth"), font size and row height (grid name + "_General").
/// Positions and sizes are in twips. An MDI child's position is that of its sub-window in the MDI area.

/// Path of the layout file of a window name with suffix.
QString FormIniPath(const QString& iniName);
/// Restores the layout of the window and of every grid in it. A missing file changes nothing; values
/// that are missing or not numeric keep what the window's load gave it.
void LoadFormIni(QWidget& form, bool bPositionOnly, const QString& sIniSuffix);
/// Restores one grid (column widths, font size, row height) from the file sIniFile; nIndex is the grid's
/// control-array index or -1.
void LoadSpreadIni(SpreadGrid& grid, const QString& sIniFile, int nIndex);
/// Stores the width of column lCol of a visible grid.
void SaveColWidthIni(QWidget& form, const SpreadGrid& grid, int lCol, const QString& sIniSuffix, int nIndex);
/// Stores the window state and, when not maximised, the position and size; nothing for a hidden or
/// minimised window.
void SaveFormPositionIni(QWidget& form, const QString& sIniSuffix);
/// Stores sValue under sKey in the grid's "_General" section.
void SaveSpreadIni_Gn(QWidget& form, const SpreadGrid& grid, const QString& sKey, const QString& sValue,
                      const QString& sIniSuffix);
/// Deletes the layout file of iniName (window name + suffix) when it exists.
void DelFormIni(const QString& sIniName);
