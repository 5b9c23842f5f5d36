# bash completion for zem and zemtsr (installed once under each name).
# zem: its options, and for the word the dictionary's head words
# (zem-headwords in the installed data folder beside bin/).
# bash splits "--color=al" into "--color", "=" and "al"; the option before
# an "=" is looked at for what follows it.

_zem_headwords() {
  local zem helper
  zem=$(type -P zem) || return
  helper=${zem%/bin/zem}/share/zem/zem-headwords
  [ -r "$helper" ] || return
  sh "$helper" "$@"
}

# Sets cur (the text to complete) and opt (the option it is the value of,
# with or without "=", or "").
_zem_word() {
  cur=${COMP_WORDS[COMP_CWORD]}
  opt=${COMP_WORDS[COMP_CWORD-1]}
  if [[ $cur == = ]]; then
    cur=
  elif [[ $opt == = ]]; then
    opt=${COMP_WORDS[COMP_CWORD-2]}
  elif [[ $cur == --*=* ]]; then
    opt=${cur%%=*}
    cur=${cur#*=}
  fi
}

_zem() {
  local cur opt i w dict= words_only=
  _zem_word
  for ((i = 1; i < COMP_CWORD; i++)); do
    w=${COMP_WORDS[i]}
    case $w in
      --) words_only=1; break ;;
      -d | --dictionary)
        if [[ ${COMP_WORDS[i+1]} == = ]]; then dict=${COMP_WORDS[i+2]}; ((i += 2))
        else dict=${COMP_WORDS[i+1]}; ((i++)); fi ;;
      --dictionary=*) dict=${w#--dictionary=} ;;
    esac
  done
  if [ -z "$words_only" ]; then
    case $opt in
      -d | --dictionary) compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
      -n) return ;;
      --color) mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur"); return ;;
    esac
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "-e --eng --exact --file-order --raw --json -d --dictionary= -n
        --color --color= -h --help -V --version --" -- "$cur")
      [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
      return
    fi
  fi
  mapfile -t COMPREPLY < <(_zem_headwords "$cur" "$dict")
}

_zemtsr() {
  local cur opt i
  _zem_word
  case $opt in
    --key | -k) mapfile -t COMPREPLY < <(compgen -W "M-z Alt+z C-] Ctrl+] F1 F2 F3 F4 F5 F6
                  F7 F8 F9 F10 F11 F12" -- "$cur"); return ;;
  esac
  # The first word that is no option is the program; from there on its own
  # completion (bash-completion's _command_offset).
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --key | -k) [[ ${COMP_WORDS[i+1]} == = ]] && ((i++)); ((i++)) ;;
      --) ((i++)); break ;;
      -*) ;;
      *) break ;;
    esac
  done
  if ((i < COMP_CWORD)); then
    declare -F _command_offset >/dev/null && _command_offset "$i"
    return
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "-q --quiet --key --key= -k -h --help --version --" -- "$cur")
    [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
  else
    mapfile -t COMPREPLY < <(compgen -c -- "$cur")
  fi
}

complete -F _zem zem
complete -F _zemtsr zemtsr
