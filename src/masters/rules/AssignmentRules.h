#pragma once
#include <QString>
#include <QStringList>
#include <array>

/// The two mirrored client-site windows without their widgets: what sets them apart, as data, their
/// view filter, and the click on an assignment cell.
namespace AssignmentRules {

/// The window: one client and its sites (FrmClient_Site), or one site and its clients (FrmSite_Client).
enum class Side { ClientSites, SiteClients };

/// An option button of the view bar: its caption, left edge and width in twips.
struct ViewOption {
    QString caption;
    int left = 0;
    int width = 0;
};

/// What sets one window apart from the other.
struct Window {
    /// The window's name: its layout file, its print settings and the settings section of its view.
    QString name;
    QString caption;
    /// The label left of the lookup box.
    QString selectLabel;
    /// The search window that chooses the entity and whose InputData answer the window takes.
    QString searchWindow;
    /// The plain box of a lookup without a match (OK only, application title).
    QString lookupNotFound;
    /// The plain box of 조회 and of a view change while nothing is chosen (OK only).
    QString nothingChosen;
    /// The option buttons "모두보기", assigned only, not assigned.
    std::array<ViewOption, 3> views;
};

/// The data of a window.
const Window& window(Side side);

/// The settings key of the stored view, in the section named after the window (application: the
/// application title).
QString viewSettingKey();

/// The views of the option buttons, by their index.
enum class View { All = 0, Assigned = 1, NotAssigned = 2 };

/// The view of a stored index: "0", "1" or "2"; anything else (a value no window writes) reads as
/// "모두보기".
View viewFromSetting(const QString& stored);

/// True when a row of the list shows in the view.
bool shows(View view, bool assigned);

/// What a click on the assignment cell of a row did.
enum class Toggle {
    /// The pair is assigned now: the row shows "투입" and the chosen key.
    Assigned,
    /// The assignment is removed: the row's mark is cleared.
    Removed,
    /// The row is assigned to another key, or the user kept an assignment whose location has
    /// movements: nothing changed.
    Unchanged,
    /// The statement changed nothing or failed; its message has shown and the row keeps its mark.
    Failed,
};

/// The click on the assignment cell of a row: chosenKey is the window's chosen client (or site),
/// rowKey the row's site (or client), rowAssignedKey the key the row is marked assigned to (0 when it
/// is not). A row not marked is assigned; a row marked with the chosen key has its assignment removed,
/// but when movements arrive at or leave the pair's stock location the user is asked first (Yes/No,
/// No preselected, naming the count). Success shows the floating message "자료가 저장되었습니다."; a
/// statement that changes no row (assigned or removed meanwhile elsewhere) or fails shows "수정된
/// 내용이 없거나, 자료저장을 실패하였습니다." (after the database layer's box for a failure).
Toggle toggle(Side side, qint64 chosenKey, qint64 rowKey, qint64 rowAssignedKey);

/// The question before removing an assignment whose location has movements.
QString removalQuestion(int movementCount);

}  // namespace AssignmentRules
