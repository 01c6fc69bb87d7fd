#!/usr/bin/env bash
# A private CUPS server with one virtual PDF printer (cups-pdf), for the test that prints the
# papers through the system's print path: its own configuration, spool and socket in a
# temporary folder, stopped and removed at the end. The machine's own CUPS, if any, is left
# alone; the only file outside the folder is cups-pdf's per-queue configuration
# (/etc/cups/cups-pdf-QUEUE.conf, where cups-pdf reads it), removed again at the end.
#
# Sourced by scripts/test.sh: starts the server, exports CUPS_SERVER (the socket, which the
# CUPS library and so Qt use), CARRENTAL_TEST_CUPS_QUEUE and CARRENTAL_TEST_CUPS_OUT (the folder
# the PDFs land in), and chains the server's stop into `cleanup`. Without root (cups-pdf must
# run as root) or without the packages it says why and exports nothing: the test then skips.
# Run on its own, `bash scripts/test-cups.sh COMMAND...` runs COMMAND with the server up.

carrental_cups_dir=""
carrental_cups_pid=""
carrental_cups_conf=""

carrental_cups_stop() {
  if [ -n "$carrental_cups_pid" ]; then
    kill "$carrental_cups_pid" 2>/dev/null || true
    wait "$carrental_cups_pid" 2>/dev/null || true
  fi
  carrental_cups_pid=""
  if [ -n "$carrental_cups_conf" ]; then rm -f "$carrental_cups_conf"; fi
  carrental_cups_conf=""
  if [ -n "$carrental_cups_dir" ] && [ -d "$carrental_cups_dir" ]; then rm -rf "$carrental_cups_dir"; fi
  carrental_cups_dir=""
}

carrental_cups_start() {
  local cupsd=/usr/sbin/cupsd backend=/usr/lib/cups/backend/cups-pdf
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
  if [ ! -x "$cupsd" ] || [ ! -e "$backend" ] || [ ! -f "$ppd" ]; then
    echo "test-cups: no cups or printer-driver-cups-pdf installed; the print test skips" >&2
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "test-cups: cups-pdf runs only as root, and so does a cupsd that starts it; the print test skips" >&2
    return 0
  fi
  local parent=${TMPDIR:-/tmp}
  if [ ${#parent} -gt 60 ]; then parent=/tmp; fi
  carrental_cups_dir=$(mktemp -d "$parent/carrental-cups.XXXXXX")
  local d=$carrental_cups_dir queue
  queue="carrental-test-$(basename "$d" | cut -d. -f2)"
  mkdir -p "$d/etc/ppd" "$d/spool/tmp" "$d/cache" "$d/state" "$d/log" "$d/out" "$d/pdf-spool"
  chmod 755 "$d" "$d/etc" "$d/out"
  chmod 1777 "$d/spool/tmp" "$d/pdf-spool"
  chgrp lp "$d/spool" "$d/cache" "$d/state" 2>/dev/null || true
  chmod 0770 "$d/spool" "$d/cache" "$d/state"
  chmod 0711 "$d/spool"
  cat >"$d/etc/cupsd.conf" <<EOF
Listen $d/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
  cat >"$d/etc/cups-files.conf" <<EOF
ServerRoot $d/etc
RequestRoot $d/spool
TempDir $d/spool/tmp
CacheDir $d/cache
StateDir $d/state
DataDir /usr/share/cups
ServerBin /usr/lib/cups
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
User lp
Group lp
SystemGroup root lpadmin
EOF
  carrental_cups_conf="/etc/cups/cups-pdf-$queue.conf"
  cat >"$carrental_cups_conf" <<EOF
Out $d/out
AnonDirName $d/out
Spool $d/pdf-spool
Log $d/log
Grp lp
EOF
  "$cupsd" -f -c "$d/etc/cupsd.conf" -s "$d/etc/cups-files.conf" >"$d/log/cupsd.out" 2>&1 &
  carrental_cups_pid=$!
  local tries=0
  while [ ! -S "$d/cups.sock" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$carrental_cups_pid" 2>/dev/null; then
      echo "test-cups: the private cupsd did not start:" >&2
      cat "$d/log/cupsd.out" "$d/log/error_log" 2>/dev/null >&2
      carrental_cups_stop
      return 0
    fi
    sleep 0.1
  done
  # cups-pdf takes PostScript only: the PDF an application sends is turned into PostScript and
  # back by Ghostscript. Through cairo most of the text keeps its Unicode mapping (through
  # Ghostscript alone none of the Chinese text does), so a reader can still check it.
  if ! lpadmin -h "$d/cups.sock" -p "$queue" -v "cups-pdf:/$queue" -P "$ppd" -E \
    -o pdftops-renderer-default=pdftocairo >"$d/log/lpadmin.out" 2>&1; then
    echo "test-cups: the PDF queue could not be set up:" >&2
    cat "$d/log/lpadmin.out" "$d/log/error_log" 2>/dev/null >&2
    carrental_cups_stop
    return 0
  fi
  export CUPS_SERVER="$d/cups.sock"
  export CARRENTAL_TEST_CUPS_QUEUE="$queue"
  export CARRENTAL_TEST_CUPS_OUT="$d/out"
  echo "test-cups: private cupsd with the PDF queue $queue (socket $d/cups.sock)"
}

if [ "${BASH_SOURCE[0]}" != "$0" ]; then
  # Sourced: keep whatever the caller's cleanup already does.
  if declare -F cleanup >/dev/null; then
    eval "$(declare -f cleanup | sed '1s/^cleanup/carrental_cups_previous_cleanup/')"
  else
    carrental_cups_previous_cleanup() { :; }
  fi
  cleanup() {
    carrental_cups_stop
    carrental_cups_previous_cleanup
  }
  carrental_cups_start
else
  set -euo pipefail
  trap carrental_cups_stop EXIT
  carrental_cups_start
  if [ $# -gt 0 ]; then
    "$@"
  else
    echo "test-cups: Ctrl-C stops the server"
    while :; do sleep 3600; done
  fi
fi
