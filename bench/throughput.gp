# Throughput against size, log-log, one line per contender.
# gnuplot -e "data='FILE'; blocks=N; output='FILE.svg'" throughput.gp
set terminal svg size 1000,640 dynamic font "sans,12"
set output output
set title "Throughput by size (higher is better)"
set xlabel "bytes per call"
set ylabel "MB/s"
set logscale xy
set format x "%.0s%cB"
set grid xtics ytics mytics
set key outside below maxrows 3
colors = "#1f77b4 #ff7f0e #2ca02c #d62728 #9467bd #8c564b #e377c2 #7f7f7f #17becf #bcbd22"
plot for [i=0:blocks-1] data index i using 1:2 with linespoints \
    lw 2 pt (i % 7) + 1 lc rgb word(colors, i + 1) title columnheader(1)
