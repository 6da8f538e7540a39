#!/usr/bin/env bash
# The program and the asset library link one platform library, and the
# asset library exports only its entry class.
set -euo pipefail
bin=${1:?folder of the built program}
fail=0
for f in "$bin/vidrol" "$bin/libvidroldllproj.so"; do
  libs=$(ldd "$f" | awk '/libvidrolplatform/ {print $3}' | sort -u)
  if [ "$(printf '%s\n' "$libs" | grep -c .)" -ne 1 ]; then
    echo "$f: expected one libvidrolplatform.so, found: ${libs:-none}"; fail=1
  fi
done
others=$(nm -D --defined-only -C "$bin/libvidroldllproj.so" | awk '{ $1=""; $2=""; sub(/^  /, ""); print }' \
         | grep -v -e '^Vidroldll::' -e 'for Vidroldll$' -e '^_init$' -e '^_fini$' -e '^__bss_start$' -e '^_edata$' -e '^_end$' || true)
if [ -n "$others" ]; then
  echo "libvidroldllproj.so exports more than Vidroldll:"; printf '%s\n' "$others" | head -20; fail=1
fi
if [ "$fail" -eq 0 ]; then echo "one platform library; the asset library exports only Vidroldll"; fi
exit $fail
