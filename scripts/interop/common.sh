# Shared by the interop server scripts (sourced, not run). Each server lives in its own folder
# (build/interop/<server>): downloaded .deb files in debs/, unpacked with dpkg -x into root/,
# settings, mailboxes, certificate, pid file and log beside them. Nothing is installed on the
# system and no system service is started: these packages conflict with dovecot's, which the
# tests use.
set -euo pipefail

interop_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
interop_root=${QUILLET_INTEROP_DIR:-$interop_repo/build/interop}
interop_users=(alice carol)

# password <folder>: the users' one password, made at random for this folder and kept in it
# (readable by its owner only), or QUILLET_INTEROP_PASSWORD when that is set.
password() {
  local dir=$1
  if [ -n "${QUILLET_INTEROP_PASSWORD:-}" ]; then
    echo "$QUILLET_INTEROP_PASSWORD"
    return
  fi
  if [ ! -s "$dir/password" ]; then
    mkdir -p "$dir"
    (umask 077; head -c 12 /dev/urandom | base64 | tr -d '/+=' > "$dir/password")
  fi
  cat "$dir/password"
}

die() { echo "$*" >&2; exit 1; }

# fetch <folder> <package>...: downloads the packages once (apt-get download, as any user) and
# unpacks them into <folder>/root.
fetch() {
  local dir=$1; shift
  mkdir -p "$dir/debs" "$dir/root"
  local pkg
  for pkg in "$@"; do
    if ! compgen -G "$dir/debs/${pkg}_*.deb" >/dev/null; then
      (cd "$dir/debs" && apt-get download "$pkg" >/dev/null) || die "could not download $pkg"
    fi
  done
  if [ ! -e "$dir/root/.unpacked" ] || [ -n "$(find "$dir/debs" -newer "$dir/root/.unpacked" -name '*.deb')" ]; then
    local deb
    for deb in "$dir"/debs/*.deb; do dpkg -x "$deb" "$dir/root"; done
    touch "$dir/root/.unpacked"
  fi
}

# The unpacked libraries come before the system's.
private_libs() {
  local dir=$1
  echo "$dir/root/usr/lib/x86_64-linux-gnu:$dir/root/lib/x86_64-linux-gnu:$dir/root/usr/lib"
}

# check_libraries <folder> <binary>...: stops with the missing library names, so the package
# list of a script can be completed.
check_libraries() {
  local dir=$1; shift
  local bin missing=""
  for bin in "$@"; do
    missing+=$(LD_LIBRARY_PATH=$(private_libs "$dir") ldd "$bin" | awk '/not found/ {print $1}')
  done
  [ -z "$missing" ] || die "missing libraries (add their packages to the script): $missing"
}

# certificate <folder>: a self-signed certificate for localhost, made once.
certificate() {
  local dir=$1
  if [ ! -s "$dir/tls/cert.pem" ]; then
    mkdir -p "$dir/tls"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj /CN=localhost \
      -addext subjectAltName=DNS:localhost,IP:127.0.0.1 \
      -keyout "$dir/tls/key.pem" -out "$dir/tls/cert.pem" 2>/dev/null
    cat "$dir/tls/key.pem" "$dir/tls/cert.pem" > "$dir/tls/both.pem"
    chmod 600 "$dir/tls/key.pem" "$dir/tls/both.pem"
  fi
}

# wait_for_port <port> <pid file> <log>: until the server answers on the port; fails with the
# log's end when the server has ended or ten seconds have gone.
wait_for_port() {
  local port=$1 pidfile=$2 log=$3 i
  for i in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    kill -0 "$(cat "$pidfile")" 2>/dev/null || break
    sleep 0.1
  done
  echo "no server on port $port; its log:" >&2
  tail -n 30 "$log" >&2 || true
  return 1
}

# stop_pid <pid file>: ends the one process named there, if it still runs.
stop_pid() {
  local file=$1
  [ -s "$file" ] || { echo "not running"; return 0; }
  local pid; pid=$(cat "$file")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    local i
    for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$file"
  echo "stopped"
}

# mbox_append <file> <mbox>: the message after a "From " separator, its lines with ">From " quoting.
mbox_append() {
  local eml=$1 mbox=$2
  {
    echo "From interop@localhost $(LC_ALL=C date -u '+%a %b %e %H:%M:%S %Y')"
    sed -e 's/\r$//' -e 's/^\(>*From \)/>\1/' "$eml"
    echo
  } >> "$mbox"
}

# maildir_deliver <file> <maildir>: the message into new/ under a unique name.
maildir_deliver() {
  local eml=$1 md=$2 name
  name="$(date +%s).$$_$RANDOM.$(hostname)"
  mkdir -p "$md/tmp" "$md/new" "$md/cur"
  sed -e 's/\r$//' "$eml" > "$md/tmp/$name"
  mv "$md/tmp/$name" "$md/new/$name"
}

print_account() {
  local name=$1 port=$2 encryption=$3 dir=$4 protocol=${5:-POP3}
  echo "$name $protocol on 127.0.0.1:$port ($encryption); users: ${interop_users[*]}; password in $dir/password"
}

usage() {
  echo "usage: $0 start | fill <user> <file.eml>... | stop | status" >&2
  exit 2
}
