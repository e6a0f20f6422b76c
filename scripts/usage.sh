# Sourced by the shell scripts here: `--help` prints the script's leading comment (after the
# #! line, up to the first line that is not a comment) on standard output and `--version` the
# project's version, each exiting 0; any other first argument is left to the script.
# Usage: source "$(dirname "$0")/usage.sh" "$0" "${1-}"
case ${2-} in
  --help)
    sed -n '2,/^[^#]/{/^#/!q;s/^# \{0,1\}//;p}' "$1"
    exit 0
    ;;
  --version)
    printf '%s (Ombrix) %s\n' "${1##*/}" \
      "$(sed -n 's/^project(Ombrix VERSION \([0-9.]*\).*/\1/p' "$(dirname "$1")/../CMakeLists.txt")"
    exit 0
    ;;
esac
