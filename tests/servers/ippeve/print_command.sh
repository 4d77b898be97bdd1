#!/bin/sh
# The print command of the test printer: "prints" the job until the job is cancelled, the printer
# stops, or a minute has passed, so that a job stays processing while a test watches it.
stopping="$(dirname "$0")/stopping.test"
i=0
while [ "$i" -lt 600 ] && kill -0 "$PPID" 2>/dev/null; do
  if ipptool -q -d job="$IPP_JOB_ID" "$IPP_JOB_PRINTER_URI" "$stopping"; then exit 0; fi
  sleep 0.1
  i=$((i + 1))
done
