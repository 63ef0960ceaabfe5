# The steps that make-songs.sh and make-backing.sh share; sourced (POSIX sh).
#
# check_score TOOL SCORE: true when SCORE is a file whose every bar fits the
# metre (abc2abc checks each bar's length against it, a pickup bar excepted;
# abc2midi itself does not). Otherwise the fault goes to stderr, prefixed
# with TOOL, and the return status is the one the caller exits with: 2 for
# a missing score, 1 for a bad bar.
check_score() {
    if [ ! -f "$2" ]; then
        echo "$1: $2: no such score" >&2
        return 2
    fi
    _bars=$(abc2abc "$2" 2>&1 | grep '%Error' || true)
    if [ -n "$_bars" ]; then
        printf '%s\n' "$_bars" >&2
        echo "$1: $2: a bar does not fit the metre" >&2
        return 1
    fi
    return 0
}

# write_midi TOOL SCORE OUT: abc2midi writes SCORE's first tune to OUT. -NGUI:
# a chord symbol adds no accompaniment (melody scores have none, band scores
# write their voices out). abc2midi reports faults on stdout with exit code
# 0, so its messages are kept and any "Error" or "Warning" fails the score:
# the messages go to stderr, OUT is removed and the status is 1.
write_midi() {
    if ! _log=$(abc2midi "$2" 1 -NGUI -o "$3" 2>&1) ||
        printf '%s\n' "$_log" | grep -q -e 'Error' -e 'Warning' || [ ! -s "$3" ]; then
        printf '%s\n' "$_log" >&2
        echo "$1: $2: abc2midi failed" >&2
        rm -f "$3"
        return 1
    fi
    return 0
}
