# reproducible.cmake — what keeps two builds of one commit byte for byte the same.
#
# SNORKELBUN_SOURCE_DATE_EPOCH is the date of the sources, the only date the build writes
# anywhere (the manual page, the package's changelog, the times in the package): the environment's
# SOURCE_DATE_EPOCH if set; otherwise, in a git work tree, the last commit's time; otherwise, in a
# tarball made by `git archive` (`make dist`), the time git wrote into cmake/source_date_epoch.
# Never the clock. Paths of the source and build folders are kept out of the objects.

include(CheckCXXCompilerFlag)

find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  set(SNORKELBUN_GIT_WORK_TREE ON)
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SNORKELBUN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  if(SNORKELBUN_GIT_WORK_TREE)
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE SNORKELBUN_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0)
      set(SNORKELBUN_SOURCE_DATE_EPOCH "")
    endif()
    # A new commit changes the date: configure again when HEAD moves.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --absolute-git-dir
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_dir AND EXISTS "${git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
    endif()
  endif()
  if(NOT SNORKELBUN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS "${PROJECT_SOURCE_DIR}/cmake/source_date_epoch" SNORKELBUN_SOURCE_DATE_EPOCH
         REGEX "^[0-9]+$" LIMIT_COUNT 1)
  endif()
endif()
if(NOT SNORKELBUN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No date for the sources: this is neither a git work tree nor a tarball "
                      "made by `make dist`. Set SOURCE_DATE_EPOCH to the date to use, in seconds "
                      "since 1970-01-01 UTC.")
endif()

# string(TIMESTAMP) takes the time from SOURCE_DATE_EPOCH in the environment, so it is set there for
# the rest of the configure step. snorkelbun_source_date(VAR FORMAT) sets VAR to the date of the
# sources in FORMAT, in UTC.
set(ENV{SOURCE_DATE_EPOCH} "${SNORKELBUN_SOURCE_DATE_EPOCH}")
function(snorkelbun_source_date var format)
  string(TIMESTAMP date "${format}" UTC)
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

# The folders' paths, which reach the objects through __FILE__ and debug information, written as
# relative ones: the source folder as ., the build folder as build.
# Whether the compiler takes the flag does not depend on the paths, so it is checked once.
check_cxx_compiler_flag("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." SNORKELBUN_HAS_FILE_PREFIX_MAP)
if(SNORKELBUN_HAS_FILE_PREFIX_MAP)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

# snorkelbun_gzip(FILE) writes FILE.gz beside FILE, compressed the most and without the name and
# time gzip would store, when FILE is newer.
find_program(SNORKELBUN_GZIP gzip REQUIRED)
function(snorkelbun_gzip file)
  if("${file}" IS_NEWER_THAN "${file}.gz")
    execute_process(COMMAND "${SNORKELBUN_GZIP}" -9 -n -c INPUT_FILE "${file}"
                    OUTPUT_FILE "${file}.gz" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()
