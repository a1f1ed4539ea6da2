#!/usr/bin/env bash
# Installs what the benchmarks use beside the program and the tests' own
# tools: ripgrep (a yardstick), GNU time (peak memory), procps (uptime,
# the machine's load). Quick when everything is there: it only asks dpkg.
set -euo pipefail
packages=(ripgrep time procps python3 grep coreutils)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bench: installing ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}" >&2
