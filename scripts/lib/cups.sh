# A throwaway CUPS server with one virtual PDF printer (Debian's printer-driver-cups-pdf), so
# that one test can print through CUPS as a user's printer would. The server listens only on
# a socket in a temporary folder; cups-pdf reads its settings from /etc/cups, so the one file
# it needs there is written and removed again. Needs root (cups-pdf's backend runs as root);
# elsewhere the CUPS test is skipped. A second queue refuses every job, as a printer an
# administrator has stopped taking jobs does. Sourced by scripts/test.
#   cups_start - starts it and exports CUPS_SERVER, VRM_TEST_CUPS_PRINTER, VRM_TEST_CUPS_OUT,
#                VRM_TEST_CUPS_REFUSING
#   cups_stop  - stops it and removes the folder (safe to call twice)

cups_dir=""
cups_pid=""
cups_printer=VRM604-PDF
cups_refusing=VRM604-REFUSING
cups_pdf_conf=/etc/cups/cups-pdf-vrm604test.conf

cups_start() {
  if [ "$(id -u)" -ne 0 ] || ! command -v cupsd >/dev/null || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
    echo "cups: not root or no cupsd/cups-pdf here; the CUPS printing test is skipped" >&2
    return 0
  fi
  cups_dir=$(mktemp -d /tmp/vrm-cups.XXXXXX)
  chmod 755 "$cups_dir"
  mkdir -p "$cups_dir"/{spool,cache,state,log,tmp,out}
  chmod 1777 "$cups_dir/tmp" "$cups_dir/out"
  cat >"$cups_dir/cupsd.conf" <<CONF
Listen $cups_dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
  cat >"$cups_dir/cups-files.conf" <<CONF
ServerRoot $cups_dir
RequestRoot $cups_dir/spool
CacheDir $cups_dir/cache
StateDir $cups_dir/state
TempDir $cups_dir/tmp
ErrorLog $cups_dir/log/error_log
AccessLog $cups_dir/log/access_log
PageLog $cups_dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
  cat >"$cups_pdf_conf" <<CONF
Out $cups_dir/out
AnonDirName $cups_dir/out
UserUMask 0000
Grp root
CONF
  cupsd -f -c "$cups_dir/cupsd.conf" -s "$cups_dir/cups-files.conf" >"$cups_dir/log/cupsd.out" 2>&1 &
  cups_pid=$!
  local i
  for i in $(seq 1 50); do [ -S "$cups_dir/cups.sock" ] && break; sleep 0.2; done
  if [ ! -S "$cups_dir/cups.sock" ]; then
    echo "cups: the server did not start; the CUPS printing test is skipped" >&2
    cat "$cups_dir/log/cupsd.out" >&2 || true
    cups_stop
    return 0
  fi
  if ! CUPS_SERVER="$cups_dir/cups.sock" lpadmin -p "$cups_printer" -E -v cups-pdf:/vrm604test \
         -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>"$cups_dir/log/lpadmin.out"; then
    echo "cups: the PDF printer could not be added; the CUPS printing test is skipped" >&2
    cat "$cups_dir/log/lpadmin.out" >&2 || true
    cups_stop
    return 0
  fi
  # No job ever reaches its device: the queue refuses it when it is handed over.
  if CUPS_SERVER="$cups_dir/cups.sock" lpadmin -p "$cups_refusing" -E -v cups-pdf:/vrm604refusing \
         -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>>"$cups_dir/log/lpadmin.out" &&
     CUPS_SERVER="$cups_dir/cups.sock" cupsreject -r "refused by the tests" "$cups_refusing" 2>>"$cups_dir/log/lpadmin.out"; then
    export VRM_TEST_CUPS_REFUSING="$cups_refusing"
  else
    echo "cups: the refusing queue could not be added; its tests are skipped" >&2
  fi
  export CUPS_SERVER="$cups_dir/cups.sock"
  export VRM_TEST_CUPS_PRINTER="$cups_printer"
  export VRM_TEST_CUPS_OUT="$cups_dir/out"
  echo "cups: test server on $CUPS_SERVER with printers $cups_printer and ${VRM_TEST_CUPS_REFUSING:-(no refusing queue)}"
}

cups_stop() {
  [ -n "$cups_dir" ] || return 0
  [ -n "$cups_pid" ] && kill "$cups_pid" 2>/dev/null && wait "$cups_pid" 2>/dev/null || true
  rm -f "$cups_pdf_conf"
  rm -rf "$cups_dir"
  cups_dir=""
  cups_pid=""
}
