#pragma once
#include <QString>
#include <functional>
#include <memory>

class DUText;
class EditDialog;
class QWidget;
class SearchWindow;

/// Looking a record up from an entry window (a voucher, a movement, a report filter) into a lookup box:
/// a DUText whose text is the chosen record's name and whose Tag holds its key as text, "1" (the key of
/// the built-in row) while nothing is chosen.
///
/// The entry window notes which box started the lookup (Enter in the box), then calls LookupRecord with
/// the box's text. The entity's search window runs its query unseen:
///   one row       the record is taken at once (ChoiceValue(1)), the search window never shows;
///   several rows  the search window is shown modally; the choice comes back through InputData, and
///                 닫기 leaves the box as it was;
///   no row        the entity's not-found box (OK, no icon), or, where the entry window offers to create
///                 the record, the same text, a line break and "새로 등록하시겠습니까?" as a Yes/No box
///                 without icon: Yes opens the entity's edit window for a new record named after the
///                 text, whose save hands the record to the entry window through InputData.
/// The entry window's InputData writes the name first, then the key (TakeIntoLookupBox).

/// How the entry window looks an entity's records up.
struct LookupRequest {
    /// Makes the entity's search window, loaded, owned by the given parent (the entry window).
    std::function<std::unique_ptr<SearchWindow>(QWidget* parent)> searchWindow;
    /// Gives the search window the caller and the text, and the entity's filters where it has them;
    /// empty: SetFormMode(entry window, text).
    std::function<void(SearchWindow& search, QWidget* entryWindow, const QString& text)> setMode;
    /// The not-found text ("검색된 거래처가 존재하지 않습니다.").
    QString notFoundText;
    /// Where the entry window offers to create a record that is not found: makes the entity's edit
    /// window, loaded, owned by the given parent. Empty: no offer.
    std::function<std::unique_ptr<EditDialog>(QWidget* parent)> editWindow;
    /// Entry windows whose untouched box reads "없음" (the built-in row's name) search for everything.
    bool noneSearchesAll = false;
};

/// What the lookup came to.
enum class LookupOutcome {
    TakenAtOnce,    ///< one row: handed to the entry window without showing the search window
    Shown,          ///< several rows: the search window was shown (and chosen from or closed)
    NotFound,       ///< no row: the not-found box was shown (or the offer declined)
    CreateOffered,  ///< no row, the offer accepted: the edit window was shown
};

/// Runs the lookup rule for the text of a lookup box (see above).
LookupOutcome LookupRecord(QWidget& entryWindow, const QString& boxText, const LookupRequest& request);

/// Makes a DUText a lookup box: every change of its text puts "1" (nothing chosen) back into its Tag, so
/// that typing after a choice undoes it. The box starts with "1".
void MakeLookupBox(DUText& box);

/// Takes a chosen record into a lookup box: the name first, then the key as text into the Tag (the
/// order matters: the change of the text resets the Tag).
void TakeIntoLookupBox(DUText& box, qint64 code, const QString& name);
