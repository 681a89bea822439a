#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Only packages that are not installed yet are fetched; nothing runs when all are present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n libxcb1-dev
  libgtest-dev libgmock-dev locales
  libxlsxwriter-dev libmariadb-dev libarchive-dev libssl-dev
  qtkeychain-qt6-dev
  fonts-nanum fonts-nanum-coding
  poppler-utils
  xvfb xauth
  mariadb-server-core mariadb-client-core openssl
  samba libsmbclient-dev smbclient libglib2.0-bin gvfs-backends cifs-utils
  # The real Korean input method of the typing tests and what sends their keys through the X server
  # (scripts/ime-test-session.sh); Qt's X platform and its ibus input context come with libqt6gui6.
  ibus ibus-hangul dbus-daemon xdotool
  # The window manager the typing tests run under, as the offices' desktops have one, and what tells
  # when it is ready.
  openbox x11-utils
)
# Packages that bring a system service with them. The tests start their own server on a free port; the
# service these packages install is switched off so that it never starts, now or at the next boot.
# (The database server needs no such package: its "-core" packages hold the programs and no service.)
SERVICE_PACKAGES=(samba)
BACKPORT_PACKAGES=(libsqlcipher-dev)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The system services that the packages named install, as unit or init script names.
services_of() {
  dpkg-query -L "$@" 2>/dev/null | sed -n -E \
    -e 's#^/(usr/)?lib/systemd/system/([^/@]+\.(service|socket))$#\2#p' \
    -e 's#^/etc/init\.d/([^/]+)$#\1#p' | sort -u
}

# Switches the services off for good: disabled for systemd (and remembered as disabled, so that package
# upgrades keep them off) and for the init scripts.
disable_services() {
  local s
  for s in "$@"; do
    case "$s" in
    *.service | *.socket)
      if command -v deb-systemd-helper >/dev/null 2>&1; then $SUDO deb-systemd-helper disable "$s" >/dev/null 2>&1 || true; fi
      ;;
    *)
      if command -v update-rc.d >/dev/null 2>&1; then $SUDO update-rc.d "$s" disable >/dev/null 2>&1 || true; fi
      ;;
    esac
  done
}

# The encrypted database engine is only in bookworm-backports. The suite is added with the
# address of the machine's own Debian source, so the project names no host of its own.
ensure_backports() {
  if grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local uri
  uri=$(grep -rhs -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null \
        | grep -v security | grep -Eo '(https?|file|mirror\+[a-z]+)://[^ ]+' | head -n 1 || true)
  if [ -z "$uri" ]; then
    echo "install-deps: no Debian source found in the apt configuration" >&2
    return 1
  fi
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$uri" \
    | $SUDO tee /etc/apt/sources.list.d/project-backports.sources >/dev/null
}

need=$(missing "${PACKAGES[@]}")
need_bp=$(missing "${BACKPORT_PACKAGES[@]}")
if [ -n "$need$need_bp" ] && [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1; then
  echo "install-deps: these packages are missing and installing them needs root (there is no sudo):" >&2
  echo "  " $need $need_bp >&2
  echo "  run this command as root once, or install them with apt-get as root." >&2
  exit 1
fi
if [ -n "$need_bp" ]; then ensure_backports; fi
if [ -n "$need$need_bp" ]; then
  # No package may stop to ask a question (sudo drops the environment, so it is passed on the line).
  APT=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get)
  "${APT[@]}" update -q
  if [ -n "$need" ]; then
    # The database and SMB servers are for the tests, which start their own on a free port: the packages
    # must not start or enable a system service while they are installed.
    made_policy=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
      printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
      $SUDO chmod +x /usr/sbin/policy-rc.d
      made_policy=1
    fi
    # shellcheck disable=SC2086
    "${APT[@]}" install -y -q --no-install-recommends $need
    new_services=()
    for p in "${SERVICE_PACKAGES[@]}"; do
      if printf '%s\n' $need | grep -qx "$p"; then
        mapfile -t -O "${#new_services[@]}" new_services < <(services_of "$p")
      fi
    done
    disable_services "${new_services[@]}"
    if [ -n "$made_policy" ]; then $SUDO rm -f /usr/sbin/policy-rc.d; fi
  fi
  if [ -n "$need_bp" ]; then
    # shellcheck disable=SC2086
    "${APT[@]}" install -y -q --no-install-recommends -t bookworm-backports $need_bp
  fi
fi
