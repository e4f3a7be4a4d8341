# The asset layer's schemas: the appearances and static-data files of the
# asset catalog are protobuf messages, and the catalog itself is JSON. The
# generated code is built apart, without our warnings, as
# <client/assets/appearances.pb.h> and <client/assets/staticdata.pb.h>.
find_package(Protobuf REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
set(zb_assets_schema_root ${PROJECT_BINARY_DIR}/generated/assets)
file(MAKE_DIRECTORY ${zb_assets_schema_root})
add_library(zb_assets_schema STATIC)
# Each generated file keeps its tables under the same static names.
set_target_properties(zb_assets_schema PROPERTIES UNITY_BUILD OFF)
protobuf_generate(TARGET zb_assets_schema LANGUAGE cpp
    PROTOS ${CMAKE_CURRENT_SOURCE_DIR}/client/assets/appearances.proto ${CMAKE_CURRENT_SOURCE_DIR}/client/assets/staticdata.proto
    IMPORT_DIRS ${CMAKE_CURRENT_SOURCE_DIR}
    PROTOC_OUT_DIR ${zb_assets_schema_root})
target_include_directories(zb_assets_schema SYSTEM PUBLIC ${zb_assets_schema_root})
target_link_libraries(zb_assets_schema PUBLIC protobuf::libprotobuf)
target_link_libraries(zb_assets PUBLIC zb_assets_schema PRIVATE nlohmann_json::nlohmann_json)
