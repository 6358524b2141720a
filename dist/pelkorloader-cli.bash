# Bash completion for pelkorloader-cli. The program says itself what may come next (its hidden
# --complete option reads the usage texts that --help prints), so completion knows every command
# and option of the installed version.

_pelkorloader_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local IFS=$'\n'
    local -a candidates
    candidates=($("${COMP_WORDS[0]}" --complete "${COMP_WORDS[@]:1:COMP_CWORD-1}" 2>/dev/null)) || return
    COMPREPLY=()
    local word
    for word in "${candidates[@]}"; do
        if [[ $word == :files ]]; then
            compopt -o filenames 2>/dev/null
            COMPREPLY+=($(compgen -f -- "$cur"))
        elif [[ $word == "$cur"* ]]; then
            COMPREPLY+=("$word")
        fi
    done
}
complete -F _pelkorloader_cli pelkorloader-cli
