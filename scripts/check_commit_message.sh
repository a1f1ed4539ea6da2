#!/usr/bin/env bash
# The commit message rule: a subject of at most 72 characters, then a
# blank line before the body. Lines beginning with # are git's comments.
#   scripts/check_commit_message.sh FILE   one message (the commit-msg hook)
#   scripts/check_commit_message.sh --history
#        every commit since the rule came (the format stage of ./test);
#        says so and passes where that commit is not in the history (a
#        shallow clone)
# Exits 1 naming each message that breaks the rule.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The commit that brought the rule; those before it are left as they are.
rule_commit=8d9a9eecac100d7ec520f460c1f1e917b672bf09

# Prints what is wrong with the message on standard input, if anything.
faults_of() {
  local message subject second
  message="$(grep -v '^#' || true)"
  subject="$(printf '%s\n' "$message" | head -n 1)"
  second="$(printf '%s\n' "$message" | sed -n 2p)"
  if [ "${#subject}" -gt 72 ]; then
    echo "the subject has ${#subject} characters; keep it to 72 and put the why in the body"
  fi
  if [ -n "$second" ]; then
    echo "leave the second line blank; the body begins on the third"
  fi
}

if [ "${1:-}" = "--history" ]; then
  if ! git -C "$root" cat-file -e "$rule_commit^{commit}" 2>/dev/null; then
    echo "commit messages: $rule_commit is not in this history; nothing checked"
    exit 0
  fi
  status=0
  count=0
  while read -r commit; do
    count=$((count + 1))
    faults="$(git -C "$root" log -1 --format=%B "$commit" | faults_of)"
    if [ -n "$faults" ]; then
      echo "$(git -C "$root" log -1 --format='%h %s' "$commit"):"
      printf '  %s\n' "$faults"
      status=1
    fi
  done < <(git -C "$root" rev-list "$rule_commit..HEAD")
  [ "$status" -eq 0 ] && echo "commit messages: $count since the rule, each keeps it"
  exit "$status"
fi

[ $# -eq 1 ] || { echo "usage: scripts/check_commit_message.sh FILE | --history" >&2; exit 2; }
faults="$(faults_of <"$1")"
if [ -n "$faults" ]; then
  printf 'commit-msg: %s\n' "$faults" >&2
  exit 1
fi
