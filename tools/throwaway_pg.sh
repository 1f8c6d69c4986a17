# Sourced by the test and bench scripts: a throw-away PostgreSQL cluster of their own.
#
#   pg_bin                        the newest installed PostgreSQL's bin folder, empty when none
#   as_pg CMD...                  runs CMD as the postgres user when we are root
#   throwaway_pg_start DIR [-c name=value ...]
#       makes a cluster in DIR/data and starts it on 127.0.0.1, its socket and log in DIR.
#       Sets PG_PORT and PG_OPTS (what a restart must pass again). The port is picked at random
#       below the kernel's range for outgoing connections, so that no client socket holds it, and
#       a few are tried, since another process may listen on one. On failure it prints the log
#       and returns 1.
#   throwaway_pg_stop DIR         stops it at once (the files stay; the caller removes DIR)

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

# PostgreSQL runs as its own user, which may not enter the folder the script was started in.
as_pg() { if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi; }

throwaway_pg_start() {
  local dir=$1; shift
  mkdir -p "$dir"; [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  as_pg "$pg_bin/initdb" -D "$dir/data" -A trust -U m3 >/dev/null || return 1
  local low; low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  [ "$low" -gt 11000 ] || low=32768
  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    PG_PORT=$(( 10000 + RANDOM % (low - 10000) ))
    PG_OPTS="-p $PG_PORT -k $dir -c listen_addresses=127.0.0.1 $*"
    if as_pg "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -o "$PG_OPTS" start >/dev/null 2>&1; then
      return 0
    fi
  done
  echo "PostgreSQL did not start; its log:"; cat "$dir/log"
  return 1
}

throwaway_pg_stop() {
  [ -d "$1/data" ] && as_pg "$pg_bin/pg_ctl" -D "$1/data" -m immediate stop >/dev/null 2>&1 || true
}
