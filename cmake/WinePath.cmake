# torvel_wine_path(OUT PATH): PATH as programs under Wine see it (drive Z: is the Linux root).
function(torvel_wine_path out path)
    string(REPLACE "/" "\\" p "Z:${path}")
    set(${out} "${p}" PARENT_SCOPE)
endfunction()
