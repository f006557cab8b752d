# Puts the page together: page.html with its style, its script, the
# worker's script and the two programs' modules in place of the markers.
# The scripts are held in <script type="text/plain"> elements until the
# worker is made of them, so no "</script" may stand in them.
function(read_script path out)
  file(READ ${path} text)
  string(REPLACE "</script" "<\\/script" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${WEB}/page.html page)
file(READ ${WEB}/page.css css)
read_script(${WEB}/page.js app)
read_script(${WEB}/worker.js worker)
read_script(${CSVBOOK_JS} csvbook)
read_script(${ABADUMP_JS} abadump)
foreach(marker VERSION CSS APP WORKER CSVBOOK ABADUMP)
  string(FIND "${page}" "@${marker}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html has no @${marker}@")
  endif()
endforeach()
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@CSS@" "${css}" page "${page}")
string(REPLACE "@APP@" "${app}" page "${page}")
string(REPLACE "@WORKER@" "${worker}" page "${page}")
string(REPLACE "@CSVBOOK@" "${csvbook}" page "${page}")
string(REPLACE "@ABADUMP@" "${abadump}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
