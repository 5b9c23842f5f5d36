# fish completion for zemtsr: its options, then a program and its arguments.

complete -c zemtsr -s k -l key -x -a 'M-z Alt+z C-] Ctrl+] F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12' -d 'the hot key'
complete -c zemtsr -s q -l quiet -d 'no line naming the hot key at the start'
complete -c zemtsr -s h -l help -d 'show the help'
complete -c zemtsr -l version -d 'show the version'
complete -c zemtsr -x -a '(__fish_complete_subcommand)'
