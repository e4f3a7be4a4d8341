# What the sound layer links besides the layers below it: OpenAL Soft for the
# device, sources and effects, vorbisfile for decoding. The targets are global
# so that the tests and benchmarks, which make sound fixtures of their own
# (a loopback device, Ogg files encoded with vorbisenc), can link them too.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET GLOBAL vorbisfile)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET GLOBAL vorbisenc vorbis ogg)

target_link_libraries(zb_sound PRIVATE PkgConfig::OPENAL PkgConfig::VORBISFILE)

# The sound catalogue: a JSON list of protobuf sound banks. The schema is
# compiled here, since the sound layer is its one reader; the generated code
# is built apart, without our warnings.
find_package(Protobuf REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
set(zb_sound_schema_root ${PROJECT_BINARY_DIR}/generated/sound)
file(MAKE_DIRECTORY ${zb_sound_schema_root})
add_library(zb_sound_schema STATIC)
# Generated as <framework/sound/sounds.pb.h>, beside no other layer's code.
protobuf_generate(TARGET zb_sound_schema LANGUAGE cpp
    PROTOS ${CMAKE_CURRENT_SOURCE_DIR}/framework/sound/sounds.proto
    IMPORT_DIRS ${CMAKE_CURRENT_SOURCE_DIR}
    PROTOC_OUT_DIR ${zb_sound_schema_root})
target_include_directories(zb_sound_schema SYSTEM PUBLIC ${zb_sound_schema_root})
target_link_libraries(zb_sound_schema PUBLIC protobuf::libprotobuf)
target_link_libraries(zb_sound PUBLIC zb_sound_schema PRIVATE nlohmann_json::nlohmann_json)
