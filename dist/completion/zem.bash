# bash completion for zem and zemtsr (installed once under each name).
# zem: its options, and for the word the dictionary's head words
# (zem-headwords in the installed data folder beside bin/).

_zem_headwords() {
  local zem helper
  zem=$(type -P zem) || return
  helper=${zem%/bin/zem}/share/zem/zem-headwords
  [ -r "$helper" ] || return
  sh "$helper" "$@"
}

_zem() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local i dict= words_only=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --) words_only=1 ;;
      -d | --dictionary) dict=${COMP_WORDS[i+1]} ;;
      --dictionary=*) dict=${COMP_WORDS[i]#--dictionary=} ;;
    esac
  done
  if [ -z "$words_only" ]; then
    case $prev in
      -d | --dictionary) compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
      -n) return ;;
    esac
    case $cur in
      --color=*) mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "${cur#--color=}")
        return ;;
      -*) mapfile -t COMPREPLY < <(compgen -W "-e --eng --exact -d --dictionary= -n
            --color --color= -h --help -V --version --" -- "$cur")
        return ;;
    esac
  fi
  local IFS=$'\n'
  mapfile -t COMPREPLY < <(_zem_headwords "$cur" "$dict")
}

_zemtsr() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i
  case $prev in
    --key | -k) mapfile -t COMPREPLY < <(compgen -W "M-z Alt+z C-] Ctrl+] F1 F2 F3 F4 F5 F6
             F7 F8 F9 F10 F11 F12" -- "$cur"); return ;;
  esac
  # The first word that is no option is the program; from there on its own
  # completion.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --key | -k) ((i++)) ;;
      --) if declare -F _command_offset >/dev/null; then _command_offset "$((i + 1))"; fi
         return ;;
      -*) ;;
      *) if declare -F _command_offset >/dev/null; then _command_offset "$i"; fi
         return ;;
    esac
  done
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--key --key= -k -h --help --version --" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -c -- "$cur")
  fi
}

complete -F _zem zem
complete -F _zemtsr zemtsr
