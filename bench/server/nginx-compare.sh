#!/usr/bin/env bash
# 100 concurrent downloads of a 10,000-item vault document, in one run, from
# quillmere-sync-server and from nginx serving the same bytes as a static file
# on 127.0.0.1: throughput of each, their ratio, and p50/p99 of one download.
#
# Needs nginx; this script installs nothing. On Debian:
#   apt-get install nginx-light
# Usage: bench/server/nginx-compare.sh [BuildType]   (default RelWithDebInfo;
#        NGINX_WORKERS=N to give nginx more than one worker process)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TYPE="${1:-RelWithDebInfo}"
NGINX="$(command -v nginx || true)"
[[ -z "$NGINX" && -x /usr/sbin/nginx ]] && NGINX=/usr/sbin/nginx
if [[ -z "$NGINX" ]]; then
  echo "nginx-compare: needs nginx (Debian: apt-get install nginx-light)" >&2
  exit 2
fi
"$ROOT/scripts/build.sh" "$TYPE" --target bench_server

WORK="$(mktemp -d)"
NGINX_PID=""
cleanup() {
  if [[ -n "$NGINX_PID" ]]; then kill "$NGINX_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
# nginx's workers may run as another user: they must be able to read the file.
chmod 755 "$WORK"
mkdir -p "$WORK/www/api/v1" "$WORK/tmp"
chmod -R a+rX "$WORK/www"
PORT="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
cat > "$WORK/nginx.conf" <<CONF
worker_processes ${NGINX_WORKERS:-1};
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_timeout 10s;
  client_body_temp_path $WORK/tmp;
  proxy_temp_path $WORK/tmp;
  fastcgi_temp_path $WORK/tmp;
  uwsgi_temp_path $WORK/tmp;
  scgi_temp_path $WORK/tmp;
  server {
    listen 127.0.0.1:$PORT;
    root $WORK/www;
    location = /api/v1/sync { default_type application/json; }
  }
}
CONF
"$NGINX" -p "$WORK" -c "$WORK/nginx.conf"
for _ in $(seq 50); do [[ -s "$WORK/nginx.pid" ]] && break; sleep 0.1; done
NGINX_PID="$(cat "$WORK/nginx.pid")"

QM_BENCH_NGINX_PORT="$PORT" QM_BENCH_NGINX_FILE="$WORK/www/api/v1/sync" \
  "$ROOT/build/$TYPE/bench/bench_server" --benchmark_filter='HundredConcurrentDownloads' \
  --benchmark_out="$WORK/result.json" --benchmark_out_format=json
python3 - "$WORK/result.json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
ours = runs["BM_HundredConcurrentDownloads/iterations:5/real_time"]
nginx = runs["BM_HundredConcurrentDownloadsNginx/iterations:5/real_time"]
for name, run in (("quillmere-sync-server", ours), ("nginx", nginx)):
    print(f"{name:22} {run['bytes_per_second'] / 1e6:9.1f} MB/s  p50 {run['p50_ms']:8.1f} ms"
          f"  p99 {run['p99_ms']:8.1f} ms  failed {int(run['failed'])}")
print(f"throughput ratio (server / nginx): {ours['bytes_per_second'] / nginx['bytes_per_second']:.2f}")
PY
