# Sourced by the scripts that need an X server: start_private_display starts
# a virtual one (Xvfb) when DISPLAY is unset, exports DISPLAY and software GL
# for it, and stops it when the calling script exits. It returns 1 when the
# server did not start.
start_private_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    # Xvfb picks a free display number itself and writes it to the file.
    display_number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$display_number_file"' EXIT
    for _ in $(seq 100); do
        [ -s "$display_number_file" ] && break
        sleep 0.1
    done
    [ -s "$display_number_file" ] || return 1
    export DISPLAY=":$(head -n 1 "$display_number_file")"
    # Rendered in software: a virtual server has no GPU.
    export LIBGL_ALWAYS_SOFTWARE=1
}
