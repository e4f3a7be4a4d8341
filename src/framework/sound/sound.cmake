# What the sound layer links besides the layers below it: OpenAL Soft for the
# device, sources and effects, vorbisfile for decoding. The targets are global
# so that the tests and benchmarks, which make sound fixtures of their own
# (a loopback device, Ogg files encoded with vorbisenc), can link them too.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET GLOBAL vorbisfile)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET GLOBAL vorbisenc vorbis ogg)

target_link_libraries(zb_sound PRIVATE PkgConfig::OPENAL PkgConfig::VORBISFILE)
