#!/usr/bin/env bash
# Checks the layering rules that the build alone does not catch, over src/:
#  - SQL text appears only in db/ and in the repositories (repo/ folders): a string literal that holds a
#    statement (SELECT ... FROM, INSERT INTO, UPDATE ... SET, DELETE FROM, CREATE/ALTER/DROP of a table,
#    index, view or trigger, the engine's catalogue) anywhere else is a fault;
#  - core/, db/ and the data folders rows/, repo/ and rules/ use no widget: no QtWidgets header and no
#    header of the widget libraries ui/, controls/, grid/ and shell/.
# Prints each offending line and exits 1 when there is one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

status=0
report() {
    echo "check-layers: $1" >&2
    echo "$2" | sed 's/^/  /' >&2
    status=1
}

sources() {
    find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort
}

# SQL outside db/ and repo/.
sql='"[^"]*(\bSELECT\b[^"]*\bFROM\b|\bINSERT[[:space:]]+INTO\b|\bUPDATE\b[^"]*\bSET\b|\bDELETE[[:space:]]+FROM\b|\b(CREATE|ALTER|DROP)[[:space:]]+((UNIQUE|TEMP|TEMPORARY)[[:space:]]+)?(TABLE|INDEX|VIEW|TRIGGER)\b|\bsqlite_(master|schema)\b|\bPRAGMA[[:space:]])'
sql_files=$(sources | grep -Ev '^src/db/|^src/[^/]+/repo/' || true)
if [ -n "$sql_files" ]; then
    found=$(echo "$sql_files" | xargs grep -nE "$sql" || true)
    [ -z "$found" ] || report "SQL text outside db/ and repo/ (move it into a repository):" "$found"
fi

# Widgets below the widget layer.
widget_headers='QtWidgets(/[A-Za-z_.]+)?'
qt_widgets_dir=$(ls -d /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets 2>/dev/null | head -n 1 || true)
if [ -n "$qt_widgets_dir" ]; then
    classes=$(ls "$qt_widgets_dir" | grep -E '^Q[A-Za-z0-9]+$' | paste -sd '|' -)
    widget_headers="$widget_headers|$classes"
else
    # Without the Qt headers at hand, the classes met most.
    widget_headers="$widget_headers|QWidget|QDialog|QApplication|QMainWindow|QMessageBox|QLineEdit|QLabel|QPushButton|QAbstract[A-Za-z]+|Q[A-Za-z]*(View|Box|Button|Edit|Bar|Widget|Layout|Dialog)"
fi
lower_files=$(sources | grep -E '^src/(core|db)/|^src/[^/]+/(rows|repo|rules)/' || true)
if [ -n "$lower_files" ]; then
    found=$(echo "$lower_files" | xargs grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*(<($widget_headers)>|\"(ui|controls|grid|shell)/)" || true)
    [ -z "$found" ] || report "a widget header in core/, db/, rows/, repo/ or rules/:" "$found"
fi

exit $status
