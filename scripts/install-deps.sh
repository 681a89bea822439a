#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Only packages that are not installed yet are fetched; nothing runs when all are present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libxlsxwriter-dev libmariadb-dev libarchive-dev libssl-dev
  qtkeychain-qt6-dev
  fonts-nanum fonts-nanum-coding
  poppler-utils
  xvfb xauth
  mariadb-server mariadb-client openssl
)
BACKPORT_PACKAGES=(libsqlcipher-dev)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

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
if [ -n "$need_bp" ]; then ensure_backports; fi
if [ -n "$need$need_bp" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  if [ -n "$need" ]; then
    # The database server is for the tests, which start their own on a free port: the package must not
    # start or enable a system service while it is installed.
    made_policy=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
      printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
      $SUDO chmod +x /usr/sbin/policy-rc.d
      made_policy=1
    fi
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $need
    if [ -n "$made_policy" ]; then $SUDO rm -f /usr/sbin/policy-rc.d; fi
  fi
  if [ -n "$need_bp" ]; then
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends -t bookworm-backports $need_bp
  fi
fi
