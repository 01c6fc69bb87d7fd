#!/usr/bin/env bash
# The office server survives its machine: a pg_auto_failover monitor and two PostgreSQL 15
# nodes on 127.0.0.1 (Debian's postgresql-15-auto-failover and pg-auto-failover-cli), the
# failover drill of carrental-bench against both nodes' location, and, part-way through, the
# primary node killed as a machine dies: its keeper, its postmaster and every backend at once,
# with SIGKILL. In the same run a bare libpq loop (one insert every 100 ms through the same
# hosts) measures how long the engine itself could not write.
#
#   bash scripts/test-failover.sh CARRENTAL-BENCH CARRENTAL-DB [TST-FAILOVER-WINDOW]
#
# With the test program of the contract editor, the same run also fills the editor in before
# the kill and presses 添加 during the failover (tests/rental/tst_failover_window.cpp).
#
# Passes when the drill lost and doubled nothing, check found nothing afterwards, and the
# drill's longest gap is within 2 s of the bare loop's. Exits 77 (skipped) when the packages
# are not installed. Every process it started is stopped and its folder removed at the end.
set -euo pipefail

bench=${1:?usage: test-failover.sh CARRENTAL-BENCH CARRENTAL-DB}
tool=${2:?usage: test-failover.sh CARRENTAL-BENCH CARRENTAL-DB}
window_test=${3:-}
pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
autoctl=$(command -v pg_autoctl || true)
drill_seconds=${FAILOVER_DRILL_SECONDS:-32}
kill_after=${FAILOVER_KILL_AFTER:-8}

if [ -z "$autoctl" ] || [ ! -f /usr/lib/postgresql/15/lib/pgautofailover.so ]; then
  echo "test-failover: skipped: pg_auto_failover is not installed" \
    "(postgresql-15-auto-failover and pg-auto-failover-cli; scripts/setup.sh installs them)"
  exit 77
fi

# pg_autoctl and initdb refuse to run as root: the nodes then belong to the postgres user.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- env "${node_env[@]}" "$@"
  else
    env "${node_env[@]}" "$@"
  fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# A process and all its descendants, deepest last.
tree_of() {
  local pid=$1 child
  echo "$pid"
  for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
    tree_of "$child"
  done
}

parent=${TMPDIR:-/tmp}
if [ ${#parent} -gt 60 ]; then parent=/tmp; fi
dir=$(mktemp -d "$parent/carrental-failover.XXXXXX")
chmod 755 "$dir"
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
# pg_autoctl keeps its configuration, state and pid files under the XDG folders: all of them
# in the run's own folder, so that nothing outside it is touched and nothing of a run remains.
node_env=(XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/share" XDG_RUNTIME_DIR="$dir/run"
  PG_CONFIG="$pg_bin/pg_config" PATH="$pg_bin:/usr/bin:/bin")
runs=()
cleanup() {
  local pid all=()
  for pid in "${runs[@]}"; do
    mapfile -t -O "${#all[@]}" all < <(tree_of "$pid")
  done
  if [ "${#all[@]}" -gt 0 ]; then
    kill -TERM "${all[@]}" 2>/dev/null || true
    sleep 1
    kill -KILL "${all[@]}" 2>/dev/null || true
  fi
  for data in "$dir"/monitor "$dir"/node1 "$dir"/node2; do
    if [ -f "$data/postmaster.pid" ]; then
      as_owner "$pg_bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
  done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

monitor_port=$(free_port)
port1=$(free_port)
port2=$(free_port)
monitor_uri="postgres://autoctl_node@127.0.0.1:$monitor_port/pg_auto_failover?sslmode=disable"
started=$(date +%s)

as_owner "$autoctl" create monitor --pgdata "$dir/monitor" --pgport "$monitor_port" --hostname 127.0.0.1 \
  --auth trust --no-ssl >"$dir/monitor.log" 2>&1 || {
  cat "$dir/monitor.log" >&2
  exit 1
}
as_owner "$autoctl" run --pgdata "$dir/monitor" >>"$dir/monitor.log" 2>&1 &
runs+=($!)
disown

monitor_sql() {
  as_owner "$pg_bin/psql" -X -q -A -t -h 127.0.0.1 -p "$monitor_port" -U autoctl_node -d pg_auto_failover -c "$1"
}
for _ in $(seq 1 60); do
  if monitor_sql "select 1" >/dev/null 2>&1; then break; fi
  sleep 0.5
done
# A fast failover that stays safe:
# - health checks every second, each given a second, retried once half a second later: a
#   dead node is seen within about two seconds;
# - a node whose keeper has not reported for 3 s (and fails its health check) is unhealthy;
# - the monitor waits 7 s (primary_demote_timeout) for a primary it cannot reach to have
#   demoted itself before it promotes the standby. That is above the keeper's 2 s network
#   partition timeout (set on each node below), after which a primary that lost the monitor and
#   its standby stops taking writes: so the old primary is read-only before a new one exists,
#   and no commit lands on both.
as_owner "$pg_bin/psql" -X -q -h 127.0.0.1 -p "$monitor_port" -U postgres -d pg_auto_failover <<'SQL' >/dev/null
ALTER SYSTEM SET pgautofailover.health_check_period = 1000;
ALTER SYSTEM SET pgautofailover.health_check_timeout = 1000;
ALTER SYSTEM SET pgautofailover.health_check_max_retries = 1;
ALTER SYSTEM SET pgautofailover.health_check_retry_delay = 500;
ALTER SYSTEM SET pgautofailover.node_considered_unhealthy_timeout = 3000;
ALTER SYSTEM SET pgautofailover.primary_demote_timeout = 7000;
SELECT pg_reload_conf();
SQL

make_node() {
  local name=$1 port=$2
  as_owner "$autoctl" create postgres --pgdata "$dir/$name" --pgport "$port" --hostname 127.0.0.1 \
    --name "$name" --dbname office --monitor "$monitor_uri" --auth trust --no-ssl \
    --pg-hba-lan >"$dir/$name.log" 2>&1 || {
    cat "$dir/$name.log" >&2
    return 1
  }
  # The primary that lost both the monitor and its standby stops taking writes after 2 s (see
  # the monitor's demote timeout above, which must stay well above it).
  as_owner "$autoctl" config set --pgdata "$dir/$name" timeout.network_partition_timeout 2 >/dev/null
  as_owner "$autoctl" run --pgdata "$dir/$name" >>"$dir/$name.log" 2>&1 &
  runs+=($!)
disown
  eval "run_$name=\$!"
}

# Both nodes in their steady states: one primary, one secondary in sync with it.
wait_for_pair() {
  local states
  for _ in $(seq 1 180); do
    states=$(monitor_sql "select string_agg(reportedstate || '/' || goalstate, ' ' order by reportedstate)
                          from pgautofailover.node" 2>/dev/null || true)
    if [ "$states" = "primary/primary secondary/secondary" ]; then return 0; fi
    sleep 0.5
  done
  echo "test-failover: the nodes did not become primary and secondary ($states)" >&2
  return 1
}

show_logs() {
  for log in "$dir"/*.log; do
    echo "--- $log (last lines)" >&2
    tail -n 30 "$log" >&2
  done
}

make_node node1 "$port1" || {
  show_logs
  exit 1
}
for _ in $(seq 1 120); do
  if [ "$(monitor_sql "select reportedstate from pgautofailover.node where nodename='node1'" 2>/dev/null)" = single ]; then
    break
  fi
  sleep 0.5
done
make_node node2 "$port2" || {
  show_logs
  exit 1
}
wait_for_pair || {
  show_logs
  exit 1
}
primary=$(monitor_sql "select nodename from pgautofailover.node where reportedstate='primary'")
primary_port=$(monitor_sql "select nodeport from pgautofailover.node where nodename='$primary'")
sync_names=$(as_owner "$pg_bin/psql" -X -A -t -h 127.0.0.1 -p "$primary_port" -U postgres -d office \
  -c "show synchronous_standby_names")
echo "test-failover: monitor and two nodes up in $(($(date +%s) - started)) s; primary $primary;" \
  "synchronous_standby_names = $sync_names"
if [ -z "$sync_names" ]; then
  echo "test-failover: the primary does not wait for its standby: an acknowledged commit could be lost" >&2
  exit 1
fi

# The workstation's location: both hosts; the program itself asks for the one that writes.
location="postgresql://postgres@127.0.0.1:$port1,127.0.0.1:$port2/office?connect_timeout=2"
beats="postgresql://postgres@127.0.0.1:$port1,127.0.0.1:$port2/beats?connect_timeout=2"
as_owner "$pg_bin/createdb" -h 127.0.0.1 -p "$primary_port" -U postgres beats
QT_QPA_PLATFORM=offscreen "$tool" create "$location" >"$dir/create.out" 2>&1 || {
  cat "$dir/create.out" >&2
  exit 1
}

# A backup taken from the standby, as the office's nightly copy is, leaving the primary alone.
standby="postgresql://postgres@127.0.0.1:$port1,127.0.0.1:$port2/office?target_session_attrs=standby"
QT_QPA_PLATFORM=offscreen "$tool" backup "$standby" "$dir/from-standby.dump" >"$dir/backup.out" 2>&1 || {
  echo "test-failover: FAILED: no backup from the standby" >&2
  cat "$dir/backup.out" >&2
  exit 1
}
echo "test-failover: backup from the standby: $(stat -c %s "$dir/from-standby.dump") bytes"

QT_QPA_PLATFORM=offscreen "$bench" --drill "$drill_seconds" --location "$location" \
  >"$dir/drill.out" 2>"$dir/drill.err" &
drill=$!
"$bench" --bare-loop "$drill_seconds" --location "$beats" >"$dir/bare.out" 2>"$dir/bare.err" &
bare=$!

window=""
if [ -n "$window_test" ]; then
  mkdir -p "$dir/signals"
  # On a real X server where there is one (the same paint path as at the counter).
  display=(env QT_QPA_PLATFORM=offscreen)
  if command -v xvfb-run >/dev/null; then display=(xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb); fi
  "${display[@]}" CARRENTAL_TEST_PG="$location" CARRENTAL_FAILOVER_LOCATION="$location" \
    CARRENTAL_FAILOVER_SIGNALS="$dir/signals" "$window_test" throughFailover:postgres >"$dir/window.out" 2>&1 &
  window=$!
fi

sleep "$kill_after"
if [ -n "$window" ]; then
  for _ in $(seq 1 100); do
    if [ -e "$dir/signals/ready" ]; then break; fi
    sleep 0.1
  done
fi
# The machine dies: the keeper, the postmaster and every backend at the same instant. Killing
# the postmaster alone would only make its keeper start it again in place.
primary_run=$(eval "echo \$run_$primary")
mapfile -t doomed < <(tree_of "$primary_run")
postmaster=$(head -n 1 "$dir/$primary/postmaster.pid" 2>/dev/null || true)
if [ -n "$postmaster" ]; then mapfile -t -O "${#doomed[@]}" doomed < <(tree_of "$postmaster"); fi
kill -KILL "${doomed[@]}" 2>/dev/null || true
killed_at=$(date +%s)
echo "test-failover: killed $primary (${#doomed[@]} processes) after $kill_after s"
if [ -n "$window" ]; then touch "$dir/signals/killed"; fi

status=0
wait "$drill" || status=$?
wait "$bare" || true
window_status=0
if [ -n "$window" ]; then
  wait "$window" || window_status=$?
  grep -E "PASS|FAIL|QINFO|Loc:|Actual|Expected|Totals" "$dir/window.out" || cat "$dir/window.out"
fi
cat "$dir/drill.err" >&2
cat "$dir/drill.out" "$dir/bare.out"
new_primary=$(monitor_sql "select nodename from pgautofailover.node where reportedstate in ('primary','wait_primary')
                           and nodename <> '$primary'" 2>/dev/null || true)
echo "test-failover: new primary: ${new_primary:-none} (asked $(($(date +%s) - killed_at)) s after the kill)"

value() { sed -n "s/^$1\t//p" "$2"; }
committed=$(value drill_committed "$dir/drill.out")
lost=$(value drill_lost "$dir/drill.out")
doubled=$(value drill_doubled "$dir/drill.out")
check_exit=$(value drill_check_exit "$dir/drill.out")
gap=$(value drill_longest_gap_s "$dir/drill.out")
bare_gap=$(value bare_longest_gap_s "$dir/bare.out")
bare_lost=$(value bare_lost "$dir/bare.out")
failed=0
if [ -z "$committed" ] || [ "$committed" -eq 0 ]; then
  echo "test-failover: FAILED: the drill stored nothing" >&2
  failed=1
fi
if [ "${lost:-1}" != 0 ] || [ "${doubled:-1}" != 0 ] || [ "${check_exit:-1}" != 0 ]; then
  echo "test-failover: FAILED: lost ${lost:-?}, doubled ${doubled:-?}, check exit ${check_exit:-?}" >&2
  failed=1
fi
if [ "${bare_lost:-1}" != 0 ]; then
  echo "test-failover: FAILED: the bare loop lost ${bare_lost:-?} acknowledged rows" >&2
  failed=1
fi
if [ -z "$gap" ] || [ -z "$bare_gap" ] || ! awk -v g="$gap" -v b="$bare_gap" 'BEGIN { exit !(g <= b + 2) }'; then
  echo "test-failover: FAILED: the drill could not store for ${gap:-?} s, the engine for ${bare_gap:-?} s" >&2
  failed=1
fi
if [ "$window_status" -ne 0 ]; then
  echo "test-failover: FAILED: the contract editor through the failover" >&2
  failed=1
fi
if [ -z "$new_primary" ]; then
  echo "test-failover: FAILED: no node took over" >&2
  failed=1
fi
if [ "$failed" -ne 0 ] || [ "$status" -ne 0 ]; then
  show_logs
  exit 1
fi
echo "test-failover: passed: drill gap ${gap} s, engine gap ${bare_gap} s, nothing lost or doubled"
