# fish completion for zem: its options, and for the word the dictionary's
# head words (zem-headwords in the installed data folder beside bin/).

function __zem_headwords
    set -l zem (command -s zem); or return
    set -l helper (string replace -r '/bin/zem$' '' -- $zem)/share/zem/zem-headwords
    test -r $helper; or return
    set -l dict
    set -l tokens (commandline -opc)
    for i in (seq (count $tokens))
        switch $tokens[$i]
            case -d --dictionary
                set dict $tokens[(math $i + 1)]
            case '--dictionary=*'
                set dict (string replace -- --dictionary= '' $tokens[$i])
        end
    end
    sh $helper (commandline -ct) "$dict"
end

complete -c zem -f -a '(__zem_headwords)'
complete -c zem -s e -l eng -d 'only entries that begin with the word'
complete -c zem -l exact -d 'compare byte for byte as the screen does'
complete -c zem -l file-order -d 'hits in the order of the dictionary'
complete -c zem -l raw -d 'the dictionary lines, also on a terminal'
complete -c zem -l json -d 'one JSON object per hit'
complete -c zem -s d -l dictionary -r -F -d 'search FILE instead of the dictionary of ZEM.CFG'
complete -c zem -s n -x -d 'print at most N hits'
complete -c zem -l color -f -a 'auto always never' -d 'highlight the match'
complete -c zem -s h -l help -d 'show the help'
complete -c zem -s V -l version -d 'show the version'
