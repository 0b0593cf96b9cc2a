# Installs the build into an empty prefix and checks that each installed file
# is where the system looks for it. -DBUILD: the build folder, -DPREFIX: where.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
set(missing)
foreach(path bin/quillmere bin/quillmere-cli bin/quillmere-sync-server share/man/man1/quillmere-cli.1
             share/bash-completion/completions/quillmere-cli share/zsh/site-functions/_quillmere-cli
             share/fish/vendor_completions.d/quillmere-cli.fish)
  if(NOT EXISTS "${PREFIX}/${path}")
    list(APPEND missing "${path}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}\n${output}")
endif()
file(READ "${PREFIX}/share/man/man1/quillmere-cli.1" page LIMIT 200)
if(NOT page MATCHES "\\.TH")
  message(FATAL_ERROR "the manual page is not a manual page: ${page}")
endif()
