#!/usr/bin/env bash
# Checks the layering rules that the build alone does not catch, over src/:
#  - SQL text appears only in db/ and in the repositories (repo/ folders): a string literal that holds a
#    statement (SELECT ... FROM, INSERT INTO, UPDATE ... SET, DELETE FROM, CREATE/ALTER/DROP of a table,
#    index, view or trigger, the engine's catalogue) anywhere else is a fault;
#  - core/, db/ and the data folders rows/, repo/ and rules/ use no widget: no QtWidgets header and no
#    header of the widget libraries ui/, controls/, grid/ and shell/.
# Prints each offending line and exits 1 when there is one.
#
# It runs before anything is installed (scripts/test.sh calls it first), so it needs bash, coreutils,
# findutils, grep and sed only, and it gives the same answer on every machine: the widget classes are
# the fixed list below, not whatever Qt headers happen to be at hand.
#
#   check-layers.sh               checks src/
#   check-layers.sh --self-test   checks the patterns against sample lines that must and must not be
#                                 flagged
#   check-layers.sh --covers DIR  checks that the list names every class header in the QtWidgets
#                                 folder DIR (run by the test suite, where Qt is installed)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

# The class headers of QtWidgets (Qt 6.4), one name each: <QWidget>, <QDialog>, ... QtGui's and
# QtCore's classes (QAction, QStringView, QAnyStringView, QAbstractItemModel) are allowed below the
# widget layer and are not in it.
widget_classes="
  QAbstractButton QAbstractGraphicsShapeItem QAbstractItemDelegate QAbstractItemView
  QAbstractScrollArea QAbstractSlider QAbstractSpinBox QAccessibleWidget QApplication
  QBoxLayout QButtonGroup QCalendarWidget QCheckBox QColorDialog QColormap QColumnView QComboBox
  QCommandLinkButton QCommonStyle QCompleter QDataWidgetMapper QDateEdit QDateTimeEdit QDial
  QDialog QDialogButtonBox QDockWidget QDoubleSpinBox QErrorMessage QFileDialog QFileIconProvider
  QFocusFrame QFontComboBox QFontDialog QFormLayout QFrame QGesture QGestureEvent QGestureRecognizer
  QGraphicsAnchor QGraphicsAnchorLayout QGraphicsBlurEffect QGraphicsColorizeEffect
  QGraphicsDropShadowEffect QGraphicsEffect QGraphicsEllipseItem QGraphicsGridLayout QGraphicsItem
  QGraphicsItemAnimation QGraphicsItemGroup QGraphicsLayout QGraphicsLayoutItem QGraphicsLineItem
  QGraphicsLinearLayout QGraphicsObject QGraphicsOpacityEffect QGraphicsPathItem QGraphicsPixmapItem
  QGraphicsPolygonItem QGraphicsProxyWidget QGraphicsRectItem QGraphicsRotation QGraphicsScale
  QGraphicsScene QGraphicsSceneContextMenuEvent QGraphicsSceneDragDropEvent QGraphicsSceneEvent
  QGraphicsSceneHelpEvent QGraphicsSceneHoverEvent QGraphicsSceneMouseEvent QGraphicsSceneMoveEvent
  QGraphicsSceneResizeEvent QGraphicsSceneWheelEvent QGraphicsSimpleTextItem QGraphicsTextItem
  QGraphicsTransform QGraphicsView QGraphicsWidget QGridLayout QGroupBox QHBoxLayout QHeaderView
  QInputDialog QItemDelegate QItemEditorCreator QItemEditorCreatorBase QItemEditorFactory
  QKeySequenceEdit QLCDNumber QLabel QLayout QLayoutItem QLineEdit QListView QListWidget
  QListWidgetItem QMainWindow QMdiArea QMdiSubWindow QMenu QMenuBar QMessageBox QPanGesture
  QPinchGesture QPlainTextDocumentLayout QPlainTextEdit QProgressBar QProgressDialog QProxyStyle
  QPushButton QRadioButton QRubberBand QScrollArea QScrollBar QScroller QScrollerProperties
  QSizeGrip QSizePolicy QSlider QSpacerItem QSpinBox QSplashScreen QSplitter QSplitterHandle
  QStackedLayout QStackedWidget QStandardItemEditorCreator QStatusBar QStyle QStyleFactory
  QStyleHintReturn QStyleHintReturnMask QStyleHintReturnVariant QStyleOption QStyleOptionButton
  QStyleOptionComboBox QStyleOptionComplex QStyleOptionDockWidget QStyleOptionFocusRect
  QStyleOptionFrame QStyleOptionGraphicsItem QStyleOptionGroupBox QStyleOptionHeader
  QStyleOptionHeaderV2 QStyleOptionMenuItem QStyleOptionProgressBar QStyleOptionRubberBand
  QStyleOptionSizeGrip QStyleOptionSlider QStyleOptionSpinBox QStyleOptionTab QStyleOptionTabBarBase
  QStyleOptionTabWidgetFrame QStyleOptionTitleBar QStyleOptionToolBar QStyleOptionToolBox
  QStyleOptionToolButton QStyleOptionViewItem QStylePainter QStylePlugin QStyledItemDelegate
  QSwipeGesture QSystemTrayIcon QTabBar QTabWidget QTableView QTableWidget QTableWidgetItem
  QTableWidgetSelectionRange QTapAndHoldGesture QTapGesture QTextBrowser QTextEdit QTileRules
  QTimeEdit QToolBar QToolBox QToolButton QToolTip QTreeView QTreeWidget QTreeWidgetItem
  QTreeWidgetItemIterator QUndoView QVBoxLayout QWhatsThis QWidget QWidgetAction QWidgetData
  QWidgetItem QWidgetItemV2 QWizard QWizardPage QtWidgets QtWidgetsDepends QtWidgetsVersion
"

widget_headers="QtWidgets(/[A-Za-z_.]+)?|$(echo $widget_classes | tr ' ' '|')"
widget_include="^[[:space:]]*#[[:space:]]*include[[:space:]]*(<($widget_headers)>|\"(ui|controls|grid|shell)/)"
sql='"[^"]*(\bSELECT\b[^"]*\bFROM\b|\bINSERT[[:space:]]+INTO\b|\bUPDATE\b[^"]*\bSET\b|\bDELETE[[:space:]]+FROM\b|\b(CREATE|ALTER|DROP)[[:space:]]+((UNIQUE|TEMP|TEMPORARY)[[:space:]]+)?(TABLE|INDEX|VIEW|TRIGGER)\b|\bsqlite_(master|schema)\b|\bPRAGMA[[:space:]])'

status=0
report() {
    echo "check-layers: $1" >&2
    echo "$2" | sed 's/^/  /' >&2
    status=1
}

# Sample lines: each must be flagged ("yes") or must not ("no") by the pattern named.
self_test() {
    local expect pattern line got
    while IFS='|' read -r expect pattern line; do
        [ -n "$expect" ] || continue
        case "$pattern" in
        widget) got=$(printf '%s\n' "$line" | grep -cE "$widget_include" || true) ;;
        sql) got=$(printf '%s\n' "$line" | grep -cE "$sql" || true) ;;
        esac
        if { [ "$expect" = yes ] && [ "$got" = 0 ]; } || { [ "$expect" = no ] && [ "$got" != 0 ]; }; then
            echo "check-layers self-test: expected $expect for the $pattern pattern: $line" >&2
            status=1
        fi
    done <<'SAMPLES'
yes|widget|#include <QWidget>
yes|widget|#include <QDialog>
yes|widget|  #  include <QMessageBox>
yes|widget|#include <QtWidgets>
yes|widget|#include <QtWidgets/QLineEdit>
yes|widget|#include <QAbstractItemView>
yes|widget|#include <QStyleOptionViewItem>
yes|widget|#include "ui/FrmProgress.h"
yes|widget|#include "shell/ChildWindow.h"
no|widget|#include <QStringView>
no|widget|#include <QAnyStringView>
no|widget|#include <QAbstractItemModel>
no|widget|#include <QAction>
no|widget|#include <QWidgetFoo>
no|widget|#include <QtWidgetsExtra/QThing>
no|widget|#include "core/MessageService.h"
no|widget|// #include <QWidget> was here
yes|sql|    const QString sql = QStringLiteral("SELECT a FROM t");
yes|sql|    exec("DELETE FROM users WHERE id = ?");
yes|sql|    run("CREATE UNIQUE INDEX ix ON t (a)");
yes|sql|    run("PRAGMA journal_mode");
no|sql|    label->setText("Select a row from the list");
no|sql|    const QString text = QStringLiteral("update the set");
SAMPLES
}

# Every class header of a QtWidgets folder is in the list.
covers() {
    local dir=$1 listed missing
    [ -d "$dir" ] || { echo "check-layers: no folder $dir" >&2; exit 2; }
    listed=" $(echo $widget_classes) "
    missing=$(find "$dir" -maxdepth 1 -name 'Q*' -printf '%f\n' | grep -E '^Q[A-Za-z0-9]+$' | sort \
        | while read -r name; do
            case "$listed" in *" $name "*) ;; *) echo "$name" ;; esac
        done)
    [ -z "$missing" ] || report "QtWidgets classes missing from the list in this script:" "$missing"
}

sources() {
    find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort
}

check_tree() {
    local sql_files lower_files found
    # SQL outside db/ and repo/.
    sql_files=$(sources | grep -Ev '^src/db/|^src/[^/]+/repo/' || true)
    if [ -n "$sql_files" ]; then
        found=$(echo "$sql_files" | xargs grep -nE "$sql" || true)
        [ -z "$found" ] || report "SQL text outside db/ and repo/ (move it into a repository):" "$found"
    fi
    # Widgets below the widget layer.
    lower_files=$(sources | grep -E '^src/(core|db)/|^src/[^/]+/(rows|repo|rules)/' || true)
    if [ -n "$lower_files" ]; then
        found=$(echo "$lower_files" | xargs grep -nE "$widget_include" || true)
        [ -z "$found" ] || report "a widget header in core/, db/, rows/, repo/ or rules/:" "$found"
    fi
}

case "${1:-}" in
--self-test) self_test ;;
--covers) covers "${2:?a QtWidgets folder}" ;;
"") check_tree ;;
*) echo "usage: $0 [--self-test | --covers DIR]" >&2; exit 2 ;;
esac
exit $status
