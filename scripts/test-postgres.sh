#!/usr/bin/env bash
# A throw-away PostgreSQL 15 server for the tests that run on both engines: a fresh cluster in
# a temporary folder, trust authentication for its superuser (every other role gives a
# password: PGPASSWORD's, or an operator's own), listening on 127.0.0.1 (a free port) and on a socket
# in that folder, stopped and removed at the end.
#
# Sourced by scripts/test.sh: starts the server, exports CARRENTAL_TEST_PG (the admin URI the
# tests use to create one database per test; CARRENTAL_TEST_PG_SOCKET_DIR names the socket
# folder) and chains the server's stop into `cleanup`.
# Run on its own, `bash scripts/test-postgres.sh COMMAND...` runs COMMAND with the server up;
# without a command it keeps the server until Ctrl-C.

carrental_pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
carrental_pg_dir=""

# initdb refuses to run as root: the cluster then belongs to the unprivileged postgres user.
carrental_pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

carrental_pg_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

carrental_pg_stop() {
  if [ -n "$carrental_pg_dir" ] && [ -d "$carrental_pg_dir" ]; then
    if [ -f "$carrental_pg_dir/data/postmaster.pid" ]; then
      carrental_pg_as_owner "$carrental_pg_bin/pg_ctl" -D "$carrental_pg_dir/data" -m immediate -w stop \
        >/dev/null 2>&1 || true
    fi
    rm -rf "$carrental_pg_dir"
  fi
  carrental_pg_dir=""
}

carrental_pg_start() {
  if [ ! -x "$carrental_pg_bin/initdb" ]; then
    echo "test-postgres: no PostgreSQL server binaries in $carrental_pg_bin" >&2
    return 1
  fi
  local started
  started=$(date +%s%N)
  # The socket lives in this folder, and a socket's path may not exceed about 100 bytes.
  local parent=${TMPDIR:-/tmp}
  if [ ${#parent} -gt 60 ]; then parent=/tmp; fi
  carrental_pg_dir=$(mktemp -d "$parent/carrental-pg.XXXXXX")
  chmod 755 "$carrental_pg_dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$carrental_pg_dir"; fi
  carrental_pg_as_owner "$carrental_pg_bin/initdb" -D "$carrental_pg_dir/data" -U postgres -A trust \
    -E UTF8 --locale=C.UTF-8 --no-sync >"$carrental_pg_dir/initdb.log" 2>&1 || {
    cat "$carrental_pg_dir/initdb.log" >&2
    return 1
  }
  # Every role but the tests' own superuser gives a password, checked by the server, as on an
  # office's server: the operators their own, every other role the tests make PGPASSWORD's.
  cat >"$carrental_pg_dir/data/pg_hba.conf" <<'HBA'
local all postgres trust
host all postgres 127.0.0.1/32 trust
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
HBA
  local port tries=0
  while :; do
    port=$(carrental_pg_free_port)
    # Durability settings are off: the cluster is thrown away after the run.
    if carrental_pg_as_owner "$carrental_pg_bin/pg_ctl" -D "$carrental_pg_dir/data" -l "$carrental_pg_dir/server.log" \
      -w -t 30 -o "-c listen_addresses=127.0.0.1 -p $port -k $carrental_pg_dir -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null; then
      break
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 3 ]; then
      cat "$carrental_pg_dir/server.log" >&2
      return 1
    fi
  done
  export PGPASSWORD=carrental-test
  export CARRENTAL_TEST_PG="postgresql://postgres@127.0.0.1:$port/postgres"
  export CARRENTAL_TEST_PG_SOCKET_DIR="$carrental_pg_dir"
  echo "test-postgres: PostgreSQL on 127.0.0.1:$port (socket in $carrental_pg_dir)," \
    "up in $((($(date +%s%N) - started) / 1000000)) ms"
}

# The reliability tests (tests/workers) leave their figures beside the build; the test
# command shows them at its end, since ctest shows only the output of failed tests.
carrental_pg_show_figures() {
  local folder="${build:-}/reliability-figures"
  if [ -n "${build:-}" ] && compgen -G "$folder/*.txt" >/dev/null; then
    echo
    echo "Reliability figures:"
    cat "$folder"/*.txt
  fi
}

if [ "${BASH_SOURCE[0]}" != "$0" ]; then
  # Sourced: keep whatever the caller's cleanup already does.
  if declare -F cleanup >/dev/null; then
    eval "$(declare -f cleanup | sed '1s/^cleanup/carrental_pg_previous_cleanup/')"
  else
    carrental_pg_previous_cleanup() { :; }
  fi
  cleanup() {
    carrental_pg_stop
    carrental_pg_show_figures
    carrental_pg_previous_cleanup
  }
  if [ -n "${build:-}" ]; then rm -rf "$build/reliability-figures"; fi
  carrental_pg_start
else
  set -euo pipefail
  trap carrental_pg_stop EXIT
  carrental_pg_start
  echo "CARRENTAL_TEST_PG=$CARRENTAL_TEST_PG"
  if [ $# -gt 0 ]; then
    "$@"
  else
    echo "test-postgres: Ctrl-C stops the server"
    while :; do sleep 3600; done
  fi
fi
