# Gives the loader's data package an id made from the data's bytes in place of the random one the
# packager draws, so that two builds of the same sources write the same loader. (The id only
# tells a preload cache whether its copy is current; the page keeps none.)
file(READ ${LOADER} loader)
file(SHA256 ${DATA} hash)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" id ${hash})
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" loader "${loader}")
file(WRITE ${LOADER} "${loader}")
