# A throwaway PostgreSQL 15 cluster for the tests: initdb in a temporary folder, the server on
# a free loopback port (run as the postgres user when we are root, since the server refuses
# root), trust authentication on loopback only. Sourced by scripts/test.
#   pg_start  - starts it and exports VRM_TEST_PG (an ADO-style connection string)
#   pg_stop   - stops it and removes the folder (safe to call twice)

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
pg_dir=""

pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

pg_start() {
  [ -n "$pg_bin" ] || { echo "postgres: no PostgreSQL server installed" >&2; return 1; }
  pg_dir=$(mktemp -d /tmp/vrm-pg.XXXXXX)
  chmod 755 "$pg_dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$pg_dir"
  local port
  port=$(pg_free_port)
  pg_as_owner "$pg_bin/initdb" -D "$pg_dir/data" -U vrm -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$pg_dir/initdb.log" 2>&1 \
    || { cat "$pg_dir/initdb.log" >&2; return 1; }
  pg_as_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
    -o "-p $port -k $pg_dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$pg_dir/server.log" >&2; return 1; }
  export VRM_TEST_PG="Provider=PostgreSQL;Server=127.0.0.1;Port=$port;Database=postgres;User ID=vrm"
  echo "postgres: test server on 127.0.0.1:$port"
}

pg_stop() {
  [ -n "$pg_dir" ] || return 0
  pg_as_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$pg_dir"
  pg_dir=""
}
