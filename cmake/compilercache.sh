#!/bin/sh
# compilercache.sh CCACHE SOURCE_ROOT COMPILER ARGS...: the compiler launcher of
# every tree when ccache is installed (see CompilerCache.cmake). It compiles
# through ccache so that the same code hits the cache from any checkout: paths
# under the checkout are passed and hashed relative to the build directory,
# and the build directory itself is not hashed (the line tables name it
# "."). The compiler's dependency file tells ccache the headers, so that a
# miss runs no preprocessor.
ccache=$1
root=$2
shift 2
export CCACHE_BASEDIR="$root"
export CCACHE_DEPEND=1
export CCACHE_PCH_EXTSUM=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

output=
depfile=
previous=
for arg in "$@"; do
    case $previous in
    -o) output=$arg ;;
    -MF) depfile=$arg ;;
    esac
    previous=$arg
done
case $output in
*.pch | *.gch) ;;
*) CCACHE_NOHASHDIR=1 exec "$ccache" "$@" ;;
esac

# A precompiled header names the files it was made of by their absolute
# paths, which the compiler reads again whenever it uses the header: it is
# cached for its own checkout alone (the build directory is hashed). The
# units that use it are keyed by its ".sum" instead of its bytes: what it was
# made of (the command, without the checkout's path, and the contents of
# every file it read), the same for every checkout of the same code.
CCACHE_HASHDIR=1 "$ccache" "$@" || exit
{
    printf '%s\n' "$@" | sed "s|$root|.|g"
    sed -e 's/\\$//' -e '1s/^[^:]*://' "$depfile" | xargs cat | sed "s|$root|.|g"
} | sha256sum >"$output.sum"
